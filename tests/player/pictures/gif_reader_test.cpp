/*
 * Tests the GIF header reader and row decoder with files built in memory. A typical test writes
 * such a file, lets Gif.ReadHeader fill a fresh PictureDescriptor, hands the same descriptor to
 * Decode and compares the rows and row numbers gathered in Sink(). The header comes first because
 * its width, height and depth settle how rows are packed; the test of broken files sets these by
 * hand instead.
 */
#include "player/pictures/gif_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/player/pictures/format_fixtures.h"

namespace {

using namespace fixtures;
using namespace std::string_literals;

const PictureReader Gif{gif::ReadHeader, gif::DecodeRows};

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same pixels on every
// platform. colours must lie in 1..256, as 0 would divide by zero.
std::vector<uint8_t> Pattern(size_t count, unsigned colours, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(count);
  for (auto& p : pixels) p = static_cast<uint8_t>(random() % colours);
  return pixels;
}

class GifReaderTest : public ReaderTest {};

struct LayoutCase {
  unsigned bits;                     // colour table bits = depth
  std::vector<uint8_t> pixels;       // 10 x 2
  std::vector<std::vector<uint8_t>> rows;
};

TEST_F(GifReaderTest, RowsArePackedForTheirPixelClass) {
  const std::vector<uint8_t> mono = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  const std::vector<uint8_t> nibbles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6};
  const std::vector<uint8_t> bytes = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 255, 254, 253, 252, 251, 250, 1, 2, 3, 4};
  // One bit per pixel packs eight to a byte, leftmost pixel in the top bit: 1 0 1 1 0 0 1 0 is
  // 0xB2, and the last two pixels 1 1 become 0xC0. Depths 2, 3 and 4 share one form, a nibble per
  // pixel with the left one high, so 0 1 2 3 is 0x01 0x23. Depths 5 and 8 take a byte per pixel.
  const std::vector<LayoutCase> cases = {
      {1, mono, {{0xB2, 0xC0}, {0x40, 0x40}}},
      {2, {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2, 2, 2, 3, 3, 0, 0, 1, 2},
       {{0x01, 0x23, 0x32, 0x10, 0x11}, {0x22, 0x22, 0x33, 0x00, 0x12}}},
      {3, {0, 7, 6, 5, 4, 3, 2, 1, 0, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 7},
       {{0x07, 0x65, 0x43, 0x21, 0x07}, {0x11, 0x11, 0x11, 0x11, 0x17}}},
      {4, nibbles, {{0x01, 0x23, 0x45, 0x67, 0x89}, {0xFE, 0xDC, 0xBA, 0x98, 0x76}}},
      {5, {0, 31, 30, 29, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {{0, 31, 30, 29, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}},
      {8, bytes, {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, {255, 254, 253, 252, 251, 250, 1, 2, 3, 4}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE("colour table bits " + std::to_string(c.bits));
    const std::string path = Write("a.gif", SimpleGif(10, 2, c.bits, c.pixels));
    PictureDescriptor descriptor;
    ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
    EXPECT_EQ(descriptor.width, 10);
    EXPECT_EQ(descriptor.height, 2);
    EXPECT_EQ(descriptor.depth, c.bits);
    // Counted in bit planes, not in packed rows: 10 pixels need 2 bytes per plane, so 3 bits and 2
    // rows give 2 x 3 x 2 = 12, while the packed rows hold 10 bytes.
    EXPECT_EQ(descriptor.dataSize, 2u * c.bits * 2);
    EXPECT_STREQ(descriptor.compressionText, "LZW komprese");
    ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
    EXPECT_EQ(Sink().rows, c.rows);
    EXPECT_EQ(Sink().numbers, (std::vector<uint16_t>{0, 1}));
  }
}

TEST_F(GifReaderTest, PaletteComesFromTheLocalTableOrTheGlobalOne) {
  // Global table of 4 colours; the image brings its own of 16.
  std::string local;
  for (int i = 0; i < 16; ++i) local += std::string{static_cast<char>(200 + i), 7, static_cast<char>(i)};
  const std::vector<uint8_t> pixels(6, 9);
  // Bit 7 of a flag byte announces a table and its low three bits n give 2^(n+1) entries: 0x81 on
  // the screen means 4 colours, 0x83 on the image 16. The depth must follow the local table.
  const std::string path = Write("local.gif", Screen(3, 2, 0x81, 5) + ColourTable(2) +
                                                  EncodedImage(3, 2, pixels, 4, 0x83, local) + ";");
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  EXPECT_EQ(descriptor.depth, 4);
  EXPECT_EQ(descriptor.backgroundIndex, 5);
  EXPECT_EQ(descriptor.palette[9], (RgbColour{209, 7, 9}));
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  EXPECT_EQ(Sink().rows, (std::vector<std::vector<uint8_t>>{{0x99, 0x90}, {0x99, 0x90}}));

  // Without a local table the global one of 2^3 = 8 colours counts. Only the header of this file
  // is read.
  const std::string global = Write("global.gif", SimpleGif(3, 2, 3, pixels));
  PictureDescriptor fromGlobal;
  ASSERT_EQ(Gif.ReadHeader(fromGlobal, global), PictureOk);
  EXPECT_EQ(fromGlobal.depth, 3);
  EXPECT_EQ(fromGlobal.palette[5], (RgbColour{5, 250, 2}));
}

TEST_F(GifReaderTest, TwoColourFileGetsBlackAndWhite) {
  std::string table = std::string{'\xFF', '\xFF', '\xFF'} + std::string{10, 20, 30};  // white for 0
  // Flag 0x80 means a table of 2 entries. The image still has code size 2, the smallest GIF
  // permits, so the depth of 1 must come from the table.
  const std::string path = Write("mono.gif", Screen(8, 1, 0x80) + table +
                                                 EncodedImage(8, 1, {0, 1, 0, 1, 0, 1, 0, 1}, 2) + ";");
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  EXPECT_EQ(descriptor.palette[0], (RgbColour{0, 0, 0}));
  EXPECT_EQ(descriptor.palette[1], (RgbColour{255, 255, 255}));
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  // The indices pass through unchanged although the palette is replaced: 0 1 0 1 0 1 0 1 packs to
  // 0x55.
  EXPECT_EQ(Sink().rows, (std::vector<std::vector<uint8_t>>{{0x55}}));
}

TEST_F(GifReaderTest, ExtensionsAndStrayBytesBeforeTheImageAreSkipped) {
  // The s suffix keeps the zero bytes in these literals; as a plain char pointer the text would
  // end at the first one.
  const std::string graphicControl = "!\xF9\x04\x01\x00\x00\x02\x00"s;
  // Two sub-blocks of 5 and 3 bytes, then a zero length as the end. The literal is split because
  // a, b and c are hex digits and would join the escape before them.
  const std::string comment = "!\xFE\x05hello\x03" "abc\x00"s;
  const std::string application = "!\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"s;
  const std::string plainText = "!\x01\x0C" + std::string(12, 'p') + "\x02xy\x00"s;
  const std::string unknown = "!\x42\x02zz\x00"s;
  const std::vector<uint8_t> pixels = Pattern(12, 4, 1);
  // The lone byte 7 between two extensions starts no kind of block, so the search has to go on
  // with the byte after it.
  const std::string path =
      Write("ext.gif", Screen(4, 3, 0x81) + ColourTable(2) + graphicControl + comment + "\x07" +
                           application + plainText + unknown + EncodedImage(4, 3, pixels, 2) + ";");
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  ASSERT_EQ(Sink().rows.size(), 3u);
  EXPECT_EQ(Sink().rows[2][0], pixels[8] << 4 | pixels[9]);
}

TEST_F(GifReaderTest, OnlyTheFirstImageIsReadWithItsOwnSize) {
  // The screen is 50 x 40 and the first image 3 x 2, so a size taken from the screen would show.
  // The 6 x 6 image behind it must add no rows.
  const std::string path = Write("two.gif", Screen(50, 40, 0x81) + ColourTable(2) +
                                                EncodedImage(3, 2, {1, 1, 1, 2, 2, 2}, 2) +
                                                EncodedImage(6, 6, Pattern(36, 4, 2), 2) + ";");
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  EXPECT_EQ(descriptor.width, 3);
  EXPECT_EQ(descriptor.height, 2);
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  EXPECT_EQ(Sink().rows, (std::vector<std::vector<uint8_t>>{{0x11, 0x10}, {0x22, 0x20}}));
}

TEST_F(GifReaderTest, TableThatFillsWithoutAClearGoesOnWithTwelveBitCodes) {
  // Noise of 256 colours: the encoder's table is full after about 3800 codes
  // and it never sends a clear code.
  const std::vector<uint8_t> pixels = Pattern(200 * 60, 256, 3);
  // For 8-bit pixels 256 is the clear code, 257 the end code and 258 the first free one, which
  // leaves 4096 - 258 = 3838 entries to fill.
  const std::vector<uint16_t> codes = LzwCodes(pixels, 8, FullTable::KeepGoing);
  // Proves that the stream runs well past the full table; without that the test could pass and
  // never reach its case.
  ASSERT_GT(codes.size(), 4096u + 1000u);
  ASSERT_EQ(std::count(codes.begin(), codes.end(), 256), 1);
  const std::string path = Write("full.gif", Screen(200, 60, 0x87) + ColourTable(8) +
                                                 Image(200, 60, 0, "", 8, PackGifCodes(codes, 8)) + ";");
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  ASSERT_EQ(Sink().rows.size(), 60u);
  std::vector<uint8_t> decoded;
  for (const auto& row : Sink().rows) decoded.insert(decoded.end(), row.begin(), row.end());
  EXPECT_TRUE(decoded == pixels);
}

TEST_F(GifReaderTest, CodeEqualToTheNextFreeCodeRepeatsThePreviousString) {
  // Clear, 0, then code 6 (not yet in the table): 0 followed by its first
  // character; then 7 the same way: 0 0 0; end.
  const std::string data = PackGifCodes({4, 0, 6, 7, 1, 5}, 2);
  // The strings are 1, 2, 3 and 1 pixels long, which makes the width of 7.
  const std::string path = Write("kwk.gif", Screen(7, 1, 0x81) + ColourTable(2) + Image(7, 1, 0, "", 2, data) + ";");
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  EXPECT_EQ(Sink().rows, (std::vector<std::vector<uint8_t>>{{0x00, 0x00, 0x00, 0x10}}));
}

TEST_F(GifReaderTest, PixelsBeyondTheLastRowAreDropped) {
  // Three rows of data for a picture of two rows.
  const std::string path = Write("long.gif", Screen(4, 2, 0x81) + ColourTable(2) +
                                                 Image(4, 2, 0, "", 2,
                                                       PackGifCodes(LzwCodes(Pattern(12, 4, 4), 2, FullTable::KeepGoing), 2)) +
                                                 ";");
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  // The 4 surplus pixels are no error: the decode gives PictureOk and no row number 2 reaches the
  // sink.
  EXPECT_EQ(Sink().numbers, (std::vector<uint16_t>{0, 1}));
}

TEST_F(GifReaderTest, BrokenFilesGiveTheirResults) {
  const std::string screen = Screen(4, 1, 0x81) + ColourTable(2);
  // Clear, pixels 1 2 3 0, end: a whole stream for a 4 x 1 picture, so where it is used unaltered
  // the damage lies elsewhere.
  const std::string good = PackGifCodes({4, 1, 2, 3, 0, 5}, 2);
  struct Case {
    const char* what;
    std::string file;
    // The two results are listed apart because they can differ: a file that ends before any image
    // gives 2 for the header but 0 for the decode.
    int16_t header;
    int16_t decode;
  };
  // With code size 2 the first free code is 6. After clear and 1, code 7 is thus too high, and 6
  // straight after a clear has no previous string to extend. The stream byte 0x0C, read from its
  // low end in 3-bit codes, is 4 (clear) and 1, with too few bits left for another code.
  const std::vector<Case> cases = {
      {"no GIF signature", "GIX89a" + screen.substr(6) + Image(4, 1, 0, "", 2, good) + ";", 2, 2},
      {"shorter than the screen descriptor", "GIF89a" + Le16(4), 2, 2},
      {"global table cut short", Screen(4, 1, 0x87) + ColourTable(4), 3, 0},
      {"end before any image", screen + "!\xFE\x01x" + std::string(2, '\0'), 2, 0},
      {"file ends before any image", screen + "!\xFE\x01x", 2, 0},
      {"image descriptor cut short", screen + "," + Le16(0) + Le16(0), 3, 3},
      {"local table cut short", screen + Image(4, 1, 0x85, ColourTable(3), 2, good), 3, 2},
      {"no code size byte", screen + "," + Le16(0) + Le16(0) + Le16(4) + Le16(1) + '\0', 0, 2},
      {"code size 9", screen + Image(4, 1, 0, "", 9, good) + ";", 0, 2},
      {"code size 1", screen + Image(4, 1, 0, "", 1, good) + ";", 0, 2},
      {"code above the next free code", screen + Image(4, 1, 0, "", 2, PackGifCodes({4, 1, 7, 5}, 2)) + ";", 0, 2},
      {"next free code right after a clear", screen + Image(4, 1, 0, "", 2, PackGifCodes({4, 6, 5}, 2)) + ";", 0, 2},
      {"code stream ends without an end code", screen + Image(4, 1, 0, "", 2, "\x01\x0C" + std::string(1, '\0')), 0, 2},
      {"sub-block cut short by the file's end", screen + Image(4, 1, 0, "", 2, good.substr(0, 2)), 0, 2},
      {"no pixels", screen + Image(0, 1, 0, "", 2, good) + ";", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("bad.gif", c.file);
    PictureDescriptor descriptor;
    EXPECT_EQ(Gif.ReadHeader(descriptor, path), c.header);
    // Set by hand so that the decode has a usable size even where the header was refused.
    descriptor.width = 4;
    descriptor.height = 1;
    descriptor.depth = 2;
    EXPECT_EQ(Decode(Gif, path, descriptor), c.decode);
  }
  PictureDescriptor descriptor;
  EXPECT_EQ(Gif.ReadHeader(descriptor, "C:\\MISSING.GIF"), PictureOpenFailed);
  EXPECT_EQ(Gif.DecodeRows(descriptor, "C:\\MISSING.GIF"), PictureOpenFailed);
}

// The rows of an interlaced image come in the order of its passes, each
// with its own number, also where a pass holds no rows.
TEST_F(GifReaderTest, InterlacedRowsComeInTheOrderOfTheirPasses) {
  struct Case {
    uint16_t height;
    std::vector<uint16_t> order;
  };
  // The passes take rows 0, 8, ..., then 4, 12, ..., then 2, 6, 10, ..., and last the odd rows. At
  // height 3 the second pass is empty, since row 4 lies beyond the picture, and the order is 0, 2,
  // 1.
  const Case cases[] = {
      {1, {0}},
      {2, {0, 1}},
      {3, {0, 2, 1}},
      {4, {0, 2, 1, 3}},
      {5, {0, 4, 2, 1, 3}},
      {6, {0, 4, 2, 1, 3, 5}},
      {7, {0, 4, 2, 6, 1, 3, 5}},
      {8, {0, 4, 2, 6, 1, 3, 5, 7}},
      {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {13, {0, 8, 4, 12, 2, 6, 10, 1, 3, 5, 7, 9, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    // Every row shows its own number, so the stored order is c.order.
    std::vector<uint8_t> pixels;
    for (uint16_t row : c.order) pixels.insert(pixels.end(), 3, static_cast<uint8_t>(row));
    const std::string path = Write("inter.gif", SimpleGif(3, c.height, 8, pixels, InterlacedFlag));
    PictureDescriptor descriptor;
    ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
    EXPECT_TRUE(descriptor.interlaced);
    ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
    EXPECT_EQ(Sink().numbers, c.order);
    for (size_t k = 0; k < c.order.size(); ++k) {
      // At depth 8 the row's three bytes are its own number, which ties the content to the number
      // handed over with it.
      EXPECT_EQ(Sink().rows[k], std::vector<uint8_t>(3, static_cast<uint8_t>(c.order[k])));
    }
  }
}

// A picture larger than the decoder holds on the host side: its later
// strings are table entries whose first copies were dropped long before, and
// they are rebuilt from the table.
TEST_F(GifReaderTest, StringsNoLongerHeldAreRebuiltFromTheTable) {
  const uint16_t width = 4100, height = 1030;  // more than 4 MiB of pixels
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    // The pattern repeats every 192 pixels along a row and every 7 rows, so table strings keep
    // matching far into the picture.
    for (uint32_t x = 0; x < width; ++x) pixels[y * width + x] = static_cast<uint8_t>((x / 3 + y % 7 * 5) % 64);
  }
  const std::string path = Write("large.gif", SimpleGif(width, height, 8, pixels));
  PictureDescriptor descriptor;
  ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
  ASSERT_EQ(Decode(Gif, path, descriptor), PictureOk);
  ASSERT_EQ(Sink().rows.size(), height);
  for (uint32_t y = 0; y < height; ++y) {
    ASSERT_TRUE(std::equal(Sink().rows[y].begin(), Sink().rows[y].end(), pixels.begin() + y * width)) << "row " << y;
  }
}

TEST_F(GifReaderTest, TablesThatCannotBeHadGiveNoMemory) {
  for (uint8_t flags : {uint8_t{0}, InterlacedFlag}) {
    const std::string path = Write("a.gif", SimpleGif(10, 2, 4, Pattern(20, 16, 5), flags));
    PictureDescriptor descriptor;
    ASSERT_EQ(Gif.ReadHeader(descriptor, path), PictureOk);
    // Room for the file reader's window, not for the 16384 bytes of tables.
    StartMemory(16000);
    // Memory has just been started anew, so the amount noted as free has to be taken again.
    freeAtStart = FreeMemory();
    EXPECT_EQ(Decode(Gif, path, descriptor), PictureNoMemory) << int(flags);
    // The shortage has to show before the first row is handed on.
    EXPECT_TRUE(Sink().rows.empty());
  }
}

}  // namespace
