/*
 * Builds BMP files in memory, writes them out and runs them through the header reader and the row
 * decoder, comparing the delivered rows with the pixels the files were made from. A BmpLayout
 * drives the helpers: RandomRows makes the pixels top row first, and BmpFile wraps them in
 * headers, palette and padding in the order the file stores them. A test reads the header into a
 * PictureDescriptor first, because decoding takes its sizes from there, and then looks at what the
 * fixture's sink collected. The later tests cover damaged and refused files, a missing file and a
 * shortage of memory.
 */
#include "player/pictures/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "tests/player/pictures/format_fixtures.h"

namespace {

using namespace fixtures;

const PictureReader Bmp{bmp::ReadHeader, bmp::DecodeRows};

// The cases fill this by position, so the order of the fields matters: {9, 10, 1, 12} is 9 wide,
// 10 high, 1 bit, with a 12-byte header. Fields left out keep their defaults, which give an
// uncompressed file with a 40-byte header.
struct BmpLayout {
  uint16_t width = 0;
  int32_t height = 0;   // negative: rows stored top down
  uint16_t bits = 8;
  uint32_t headerSize = 40;  // 12: OS/2 core header
  uint32_t compression = 0;
};

// Palette entry i of a test file: red i, green 255 - i, blue i / 3.
RgbColour EntryColour(unsigned i) {
  // The three components follow different formulas, so swapped channels or a shifted entry show up
  // in a comparison: entry 15 is (15, 240, 5) and entry 255 is (255, 0, 85).
  return {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 3)};
}

// Length of a row as stored, padding included: 641 pixels of 24 bits are 1923 bytes and take 1924
// in the file.
uint32_t Stride(const BmpLayout& layout) {
  return PaddedRowSize(PixelClassOf(layout.bits), layout.width);
}

// A file holding the given rows (top row first, in the row format of the
// pixel class), stored bottom up unless the height is negative.
std::string BmpFile(const BmpLayout& layout, const std::vector<std::vector<uint8_t>>& rows) {
  const bool os2 = layout.headerSize == 12;
  std::string palette;
  // Files of more than 8 bits per pixel get no palette, so their rows follow the header directly.
  if (layout.bits <= 8) {
    for (unsigned i = 0; i < (1u << layout.bits); ++i) {
      const RgbColour c = EntryColour(i);
      // Entries are stored blue, green, red. The Windows form has a fourth byte, filled here with
      // a nonzero value so that it cannot pass for a zero component if entries are read out of
      // step.
      palette += std::string{static_cast<char>(c.blue), static_cast<char>(c.green), static_cast<char>(c.red)};
      if (!os2) palette += '\x7F';
    }
  }
  std::string header;
  if (os2) {
    header = Le32(12) + Le16(layout.width) + Le16(static_cast<uint32_t>(layout.height)) + Le16(1) + Le16(layout.bits);
  } else {
    header = Le32(layout.headerSize) + Le32(layout.width) + Le32(static_cast<uint32_t>(layout.height)) + Le16(1) +
             Le16(layout.bits) + Le32(layout.compression) + Le32(0) + Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
    // Headers longer than 40 bytes are filled up with 0x55, 68 bytes of it for a 108-byte header.
    // A reader that looked for the palette at a fixed 54 instead of after the stated header size
    // would pick up this filler.
    header.resize(layout.headerSize, '\x55');
  }
  // The 14 bytes are the file header put in front at the end. With 16 colours the sum is 14 + 40 +
  // 64 = 118.
  const uint32_t dataOffset = static_cast<uint32_t>(14 + header.size() + palette.size());
  std::string data;
  for (size_t i = 0; i < rows.size(); ++i) {
    // For a positive height the last row is written first, so rows[0] ends up at the end of the
    // file.
    const auto& row = layout.height < 0 ? rows[i] : rows[rows.size() - 1 - i];
    std::string stored(row.begin(), row.end());
    stored.resize(Stride(layout), '\x00');
    data += stored;
  }
  return "BM" + Le32(static_cast<uint32_t>(dataOffset + data.size())) + Le32(0) + Le32(dataOffset) + header +
         palette + data;
}

// Rows of random pixels in the row format of the pixel class.
std::vector<std::vector<uint8_t>> RandomRows(const BmpLayout& layout, unsigned seed) {
  // The fixed seed gives the same pixels on each run, so a failure can be repeated.
  std::mt19937 random(seed);
  // This is the row length without the file's padding, as the decoder has to deliver it; BmpFile
  // adds the padding when it stores the row.
  const uint16_t rowBytes = DecodedRowBytes(PixelClassOf(layout.bits), layout.width);
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(std::abs(layout.height)));
  for (auto& row : rows) {
    row.resize(rowBytes);
    for (auto& b : row) b = static_cast<uint8_t>(random());
  }
  return rows;
}

class BmpReaderTest : public ReaderTest {};

TEST_F(BmpReaderTest, RowsComeTopDownWithTheirPalette) {
  const std::vector<std::pair<const char*, BmpLayout>> cases = {
      {"1 bit, Windows", {13, 5, 1}},
      {"4 bits, Windows, 640 x 480", {640, 480, 4}},
      {"8 bits, Windows, odd width", {33, 7, 8}},
      {"24 bits, 641 wide (stride 1924)", {641, 3, 24}},
      {"1 bit, OS/2", {9, 10, 1, 12}},
      {"4 bits, OS/2", {5, 3, 4, 12}},
      {"8 bits, OS/2", {7, 6, 8, 12}},
      {"24 bits, OS/2", {3, 4, 24, 12}},
      {"8 bits, top down", {6, -4, 8}},
      {"4 bits, 108-byte header", {10, 3, 4, 108}},
      {"8 bits, 124-byte header, top down", {10, -3, 8, 124}},
  };
  for (const auto& [what, layout] : cases) {
    SCOPED_TRACE(what);
    const auto rows = RandomRows(layout, layout.width);
    const std::string path = Write("a.bmp", BmpFile(layout, rows));
    PictureDescriptor descriptor;
    ASSERT_EQ(Bmp.ReadHeader(descriptor, path), PictureOk);
    EXPECT_EQ(descriptor.width, layout.width);
    EXPECT_EQ(descriptor.height, std::abs(layout.height));
    EXPECT_EQ(descriptor.depth, layout.bits);
    // The expected size rounds the width up to whole groups of 8 pixels and is not the stride
    // times the height: 13 x 5 at 1 bit gives 2 * 1 * 5 = 10, and 641 x 3 at 24 bits gives 81 * 24
    // * 3 = 5832, where the stored rows take 5772.
    EXPECT_EQ(descriptor.dataSize, (layout.width + 7u) / 8 * layout.bits * std::abs(layout.height));
    EXPECT_STREQ(descriptor.compressionText, "bez komprese");
    // One-bit files are left out because their palette is fixed whatever the file says, and 24-bit
    // files have none.
    if (layout.bits == 4 || layout.bits == 8) {
      EXPECT_EQ(descriptor.palette[0], EntryColour(0));
      EXPECT_EQ(descriptor.palette[(1u << layout.bits) - 1], EntryColour((1u << layout.bits) - 1));
    }
    ASSERT_EQ(Decode(Bmp, path, descriptor), PictureOk);
    EXPECT_TRUE(Sink().rows == rows);
    ASSERT_EQ(Sink().numbers.size(), rows.size());
    EXPECT_EQ(Sink().numbers.back(), rows.size() - 1);
  }
}

TEST_F(BmpReaderTest, TopRowOfABottomUpFileIsReadFromTheFileEnd) {
  // 640 x 480, 16 colours, data at 118: the top row at 118 + 479 * 320.
  const BmpLayout layout{640, 480, 4};
  // Only the top row differs from the rest, so a read at a wrong offset returns 0x11. The right
  // offset, 153398, does not fit 16 bits; its low half, 22326, lies among the 0x11 rows.
  std::vector<std::vector<uint8_t>> rows(480, std::vector<uint8_t>(320, 0x11));
  rows[0].assign(320, 0xAB);
  const std::string file = BmpFile(layout, rows);
  ASSERT_EQ(LittleEndian32(reinterpret_cast<const uint8_t*>(file.data()) + 10), 118u);
  ASSERT_EQ(static_cast<uint8_t>(file[153398]), 0xAB);
  ASSERT_EQ(static_cast<uint8_t>(file[153397]), 0x11);
  const std::string path = Write("big.bmp", file);
  PictureDescriptor descriptor;
  ASSERT_EQ(Bmp.ReadHeader(descriptor, path), PictureOk);
  ASSERT_EQ(Decode(Bmp, path, descriptor), PictureOk);
  EXPECT_EQ(Sink().rows[0], rows[0]);
  EXPECT_EQ(Sink().rows[479], rows[479]);
}

TEST_F(BmpReaderTest, OneBitFileIsBlackAndWhiteWhateverItsPalette) {
  BmpLayout layout{8, 1, 1};
  // Here the palette starts at 14 + 40 = 54 and holds two four-byte entries, the 8 bytes that the
  // replacement below overwrites.
  std::string file = BmpFile(layout, {{0x0F}});
  // Entry 0 white, entry 1 black in the file.
  file.replace(54, 8, std::string{'\xFF', '\xFF', '\xFF', 0, 0, 0, 0, 0});
  const std::string path = Write("mono.bmp", file);
  PictureDescriptor descriptor;
  ASSERT_EQ(Bmp.ReadHeader(descriptor, path), PictureOk);
  EXPECT_EQ(descriptor.palette[0], (RgbColour{0, 0, 0}));
  EXPECT_EQ(descriptor.palette[1], (RgbColour{255, 255, 255}));
}

TEST_F(BmpReaderTest, FileCutShortFailsOnTheFirstRowRead) {
  const BmpLayout layout{20, 10, 8};
  std::string file = BmpFile(layout, RandomRows(layout, 1));
  // The rows are stored bottom up and 20 bytes need no padding, so the missing byte is the last
  // pixel of the top row, which is the first one to be delivered. That is why no row arrives at
  // all.
  file.resize(file.size() - 1);
  const std::string path = Write("short.bmp", file);
  PictureDescriptor descriptor;
  ASSERT_EQ(Bmp.ReadHeader(descriptor, path), PictureOk);
  EXPECT_EQ(Decode(Bmp, path, descriptor), PictureTruncated);
  EXPECT_TRUE(Sink().rows.empty());
}

TEST_F(BmpReaderTest, RowsSpanningManyReadsComeWholeAndInOrder) {
  // 1000 x 50 at 24 bits: 3000-byte rows, many reads of several rows each.
  // A top-down file cut inside row 30 delivers rows 0 to 29 and then fails.
  struct Case {
    int32_t height;
    size_t keptRows;  // rows wholly in the file
  };
  const Case cases[] = {{50, 50}, {-50, 50}, {-50, 30}};
  for (const Case& c : cases) {
    const BmpLayout layout{1000, c.height, 24};
    const auto rows = RandomRows(layout, 3);
    std::string file = BmpFile(layout, rows);
    // A 24-bit file has its data at 54 and 3000-byte rows without padding, so the cut falls at 54
    // + 30 * 3000 + 7 = 90061, seven bytes into row 30. Because the file is top down, the rows
    // before the cut can still be delivered.
    if (c.keptRows < rows.size()) file.resize(LittleEndian32(reinterpret_cast<const uint8_t*>(file.data()) + 10) + c.keptRows * 3000 + 7);
    const std::string path = Write("rows.bmp", file);
    PictureDescriptor descriptor;
    ASSERT_EQ(Bmp.ReadHeader(descriptor, path), PictureOk);
    EXPECT_EQ(Decode(Bmp, path, descriptor), c.keptRows < rows.size() ? PictureTruncated : PictureOk) << c.height;
    ASSERT_EQ(Sink().rows.size(), c.keptRows) << c.height;
    for (size_t r = 0; r < c.keptRows; ++r) ASSERT_EQ(Sink().rows[r], rows[r]) << c.height << " row " << r;
  }
}

TEST_F(BmpReaderTest, RefusedFilesAndLayouts) {
  const BmpLayout plain{4, 2, 8};
  const std::string good = BmpFile(plain, RandomRows(plain, 2));
  struct Case {
    const char* what;
    std::string file;
    // Results expected from ReadHeader and from DecodeRows, which are checked separately: the file
    // with the bad data offset passes the first with 0 and fails only the second with 3.
    int16_t header;
    int16_t decode;
  };
  // Most cases patch the good file in place: the data offset is at byte 10, the width at 18 and
  // the height at 22. The oversized numbers have small low halves, 65539 leaving 3 and 65538
  // leaving 2, so a reader that cut them to 16 bits would accept them. The 90000-byte row is given
  // directly because RandomRows keeps its row length in 16 bits.
  std::vector<Case> cases = {
      {"no BM", "BN" + good.substr(2), 2, 3},
      {"shorter than 54 bytes", good.substr(0, 53), 2, 3},
      {"run-length compressed", BmpFile({4, 2, 8, 40, 1}, RandomRows(plain, 2)), 2, 2},
      {"bit fields", BmpFile({4, 2, 24, 40, 3}, RandomRows({4, 2, 24}, 2)), 2, 2},
      {"16 bits per pixel", BmpFile({4, 2, 16}, {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}}), 2, 2},
      {"32 bits per pixel", BmpFile({2, 2, 32}, {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}}), 2, 2},
      {"2 bits per pixel", BmpFile({4, 2, 2}, {{1}, {2}}), 2, 2},
      {"no width", BmpFile({0, 2, 8}, {{}, {}}), 2, 2},
      {"no height", BmpFile({4, 0, 8}, {}), 2, 2},
      // Sizes that do not fit 16 bits are refused, not cut to their low half.
      {"a width of 65539", good.substr(0, 18) + Le32(65539) + good.substr(22), 2, 2},
      {"a height of 65538", good.substr(0, 22) + Le32(65538) + good.substr(26), 2, 2},
      {"a top-down height of 65537", good.substr(0, 22) + Le32(0u - 65537u) + good.substr(26), 2, 2},
      {"a negative width", good.substr(0, 18) + Le32(0u - 4u) + good.substr(22), 2, 2},
      {"rows longer than 65535 bytes", BmpFile({30000, 1, 24}, {std::vector<uint8_t>(90000)}), 2, 2},
      {"data offset beyond the file", good.substr(0, 10) + Le32(0xFFFFFFF0) + good.substr(14), 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("bad.bmp", c.file);
    PictureDescriptor descriptor;
    EXPECT_EQ(Bmp.ReadHeader(descriptor, path), c.header);
    // A plausible 4 x 2 picture of 8 bits is set by hand, so that DecodeRows has to refuse the
    // file from its own reading and not because of what the failed header read left in the
    // descriptor.
    descriptor.width = 4;
    descriptor.height = 2;
    descriptor.depth = 8;
    EXPECT_EQ(Decode(Bmp, path, descriptor), c.decode);
    EXPECT_TRUE(Sink().rows.empty());
  }
  PictureDescriptor descriptor;
  EXPECT_EQ(Bmp.ReadHeader(descriptor, "C:\\MISSING.BMP"), PictureOpenFailed);
  EXPECT_EQ(Bmp.DecodeRows(descriptor, "C:\\MISSING.BMP"), PictureOpenFailed);
}

TEST_F(BmpReaderTest, RowThatCannotBeHadGivesNoMemory) {
  const BmpLayout layout{2000, 2, 24};
  const std::string path = Write("wide.bmp", BmpFile(layout, RandomRows(layout, 3)));
  PictureDescriptor descriptor;
  ASSERT_EQ(Bmp.ReadHeader(descriptor, path), PictureOk);
  StartMemory(10000);  // the window, not the 6000-byte row
  // Restarting the memory with another size changes what is free, so the fixture's starting figure
  // is taken again before decoding.
  freeAtStart = FreeMemory();
  EXPECT_EQ(Decode(Bmp, path, descriptor), PictureNoMemory);
}

}  // namespace
