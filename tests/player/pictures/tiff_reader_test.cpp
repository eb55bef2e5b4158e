#include "player/pictures/tiff_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/dos/codepage.h"
#include "tests/player/pictures/format_fixtures.h"

namespace {

using namespace fixtures;
using namespace std::string_literals;

const PictureReader Tiff{tiff::ReadHeader, tiff::DecodeRows};

using Rows = std::vector<std::vector<uint8_t>>;

// PackBits: runs of two or more equal bytes as repeat packets, the rest as
// literal packets of up to 128 bytes.
std::string PackBits(const std::vector<uint8_t>& bytes) {
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t run = 1;
    while (i + run < bytes.size() && run < 128 && bytes[i + run] == bytes[i]) ++run;
    if (run >= 2) {
      out += static_cast<char>(257 - run);
      out += static_cast<char>(bytes[i]);
      i += run;
      continue;
    }
    size_t length = 1;
    while (i + length < bytes.size() && length < 128 &&
           !(i + length + 1 < bytes.size() && bytes[i + length] == bytes[i + length + 1])) {
      ++length;
    }
    out += static_cast<char>(length - 1);
    out.append(bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + length));
    i += length;
  }
  return out;
}

struct TiffPicture {
  bool motorola = false;
  uint16_t width = 8;
  uint16_t samples = 1;
  uint16_t bits = 8;
  uint16_t compression = 1;
  uint16_t photometric = 1;
  uint32_t rowsPerStrip = 0;       // 0: one strip
  std::vector<uint32_t> colorMap;  // 3 x 2^bits values, red run first
  std::vector<uint32_t> bitsValues;  // BitsPerSample when not samples x bits
  std::string strip;               // the one strip as stored, instead of the rows encoded
  // Changes the directory's entries before they are written.
  std::function<void(std::vector<TiffEntry>&)> edit;
};

// A strip of rows as stored; PackBits packs each row on its own.
std::string Encode(const TiffPicture& picture, Rows::const_iterator first, Rows::const_iterator last) {
  if (!picture.strip.empty()) return picture.strip;
  std::vector<uint8_t> strip;
  std::string packed;
  for (auto row = first; row != last; ++row) {
    strip.insert(strip.end(), row->begin(), row->end());
    packed += PackBits(*row);
  }
  if (picture.compression == 5) return PackTiffCodes(LzwCodes(strip, 8, FullTable::SelfReset));
  if (picture.compression == 32773) return packed;
  return Bytes(strip);
}

// A TIFF file of the stored rows: the strips, then the tables, then the directory.
std::string TiffOf(const TiffPicture& picture, const Rows& rows) {
  const bool mm = picture.motorola;
  std::string data;
  auto offset = [&] { return static_cast<uint32_t>(8 + data.size()); };
  const size_t perStrip = picture.rowsPerStrip == 0 ? rows.size() : picture.rowsPerStrip;
  std::vector<uint32_t> stripOffsets;
  for (size_t first = 0; first < rows.size(); first += perStrip) {
    stripOffsets.push_back(offset());
    data += Encode(picture, rows.begin() + static_cast<long>(first),
                   rows.begin() + static_cast<long>(std::min(rows.size(), first + perStrip)));
    if (data.size() % 2) data += '\0';
  }
  std::vector<TiffEntry> entries = {
      {256, 3, 1, picture.width},
      {257, 3, 1, static_cast<uint32_t>(rows.size())},
      {259, 3, 1, picture.compression},
      {262, 3, 1, picture.photometric},
      {277, 3, 1, picture.samples},
  };
  std::vector<uint32_t> bits = picture.bitsValues;
  if (bits.empty()) bits.assign(picture.samples, picture.bits);
  if (bits.size() <= 2) {
    entries.push_back({258, 3, static_cast<uint32_t>(bits.size()), bits[0]});
  } else {
    entries.push_back({258, 3, static_cast<uint32_t>(bits.size()), offset()});
    data += TiffNumbers(mm, bits, false);
  }
  if (stripOffsets.size() == 1) {
    entries.push_back({273, 4, 1, stripOffsets[0]});
  } else {
    entries.push_back({273, 4, static_cast<uint32_t>(stripOffsets.size()), offset()});
    data += TiffNumbers(mm, stripOffsets, true);
    entries.push_back({278, 3, 1, picture.rowsPerStrip});
  }
  if (!picture.colorMap.empty()) {
    entries.push_back({320, 3, static_cast<uint32_t>(picture.colorMap.size()), offset()});
    data += TiffNumbers(mm, picture.colorMap, false);
  }
  if (picture.edit) picture.edit(entries);
  std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  return TiffFile(mm, entries, offset(), data);
}

// Entry edits: one tag removed, or set to another entry.
std::function<void(std::vector<TiffEntry>&)> Without(uint16_t tag) {
  return [tag](std::vector<TiffEntry>& entries) {
    std::erase_if(entries, [tag](const TiffEntry& e) { return e.tag == tag; });
  };
}

std::function<void(std::vector<TiffEntry>&)> With(TiffEntry entry) {
  return [entry](std::vector<TiffEntry>& entries) {
    std::erase_if(entries, [&](const TiffEntry& e) { return e.tag == entry.tag; });
    entries.push_back(entry);
  };
}

Rows RandomRows(size_t count, size_t bytes, unsigned seed, unsigned values = 256) {
  std::mt19937 random(seed);
  Rows rows(count, std::vector<uint8_t>(bytes));
  for (auto& row : rows) {
    for (auto& b : row) b = static_cast<uint8_t>(random() % values);
  }
  return rows;
}

// Rows as the row sink gets them: bilevel rows with white stored as 0
// inverted; red, green, blue pixels stay in that order.
Rows Delivered(const TiffPicture& picture, Rows rows) {
  for (auto& row : rows) {
    if (picture.samples * picture.bits == 1 && picture.photometric == 0) {
      for (auto& b : row) b = static_cast<uint8_t>(~b);
    }
  }
  return rows;
}

class TiffReaderTest : public ReaderTest {
 protected:
  // Header read and decode of a file; the rows must be those delivered.
  void ExpectRows(const std::string& file, const Rows& expected) {
    const std::string path = Write("a.tif", file);
    PictureDescriptor descriptor;
    ASSERT_EQ(Tiff.ReadHeader(descriptor, path), PictureOk);
    ASSERT_EQ(Decode(Tiff, path, descriptor), PictureOk);
    EXPECT_TRUE(Sink().rows == expected);
    ASSERT_EQ(Sink().numbers.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) ASSERT_EQ(Sink().numbers[r], r);
  }
};

TEST_F(TiffReaderTest, LayoutsCompressionsAndByteOrders) {
  struct Case {
    const char* what;
    TiffPicture picture;
    size_t height;
    uint16_t depth;
  };
  const std::vector<Case> cases = {
      {"bilevel, white is zero", {.width = 21, .bits = 1, .photometric = 0}, 5, 1},
      {"bilevel, black is zero, Motorola", {.motorola = true, .width = 21, .bits = 1}, 5, 1},
      {"4-bit grey, PackBits", {.width = 9, .bits = 4, .compression = 32773}, 6, 4},
      {"8-bit grey, LZW, Motorola", {.motorola = true, .width = 30, .compression = 5}, 7, 8},
      {"8-bit palette, PackBits, strips of 2 rows", {.width = 130, .compression = 32773, .photometric = 3,
        .rowsPerStrip = 2, .colorMap = std::vector<uint32_t>(768, 0)}, 5, 8},
      {"RGB, uncompressed, strips of 2 rows", {.width = 5, .samples = 3, .photometric = 2, .rowsPerStrip = 2}, 7, 24},
      {"RGB, LZW, strips of 3 rows", {.width = 17, .samples = 3, .compression = 5, .photometric = 2,
        .rowsPerStrip = 3}, 10, 24},
      {"RGB, PackBits, Motorola, strips of 4 rows", {.motorola = true, .width = 8, .samples = 3,
        .compression = 32773, .photometric = 2, .rowsPerStrip = 4}, 9, 24},
      {"bilevel, LZW, strips of 1 row", {.width = 12, .bits = 1, .compression = 5, .photometric = 0,
        .rowsPerStrip = 1}, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rows rows = RandomRows(c.height, (c.picture.width * c.depth + 7) / 8, c.picture.width, 16);
    const std::string path = Write("a.tif", TiffOf(c.picture, rows));
    PictureDescriptor descriptor;
    ASSERT_EQ(Tiff.ReadHeader(descriptor, path), PictureOk);
    EXPECT_EQ(descriptor.width, c.picture.width);
    EXPECT_EQ(descriptor.height, c.height);
    EXPECT_EQ(descriptor.depth, c.depth);
    EXPECT_EQ(descriptor.redFirst, c.depth == 24);
    EXPECT_EQ(descriptor.dataSize, rows[0].size() * c.height);
    ASSERT_EQ(Decode(Tiff, path, descriptor), PictureOk);
    EXPECT_TRUE(Sink().rows == Delivered(c.picture, rows));
    ASSERT_EQ(Sink().numbers.size(), c.height);
    EXPECT_EQ(Sink().numbers.back(), c.height - 1);
  }
}

TEST_F(TiffReaderTest, PalettesFromTheColorMapOrGreyLevels) {
  struct Case {
    const char* what;
    TiffPicture picture;
    std::vector<std::pair<int, RgbColour>> entries;
  };
  // 16 entries: red v * 257, green 1234h and 1200h in turn, blue small values.
  std::vector<uint32_t> map16;
  for (uint32_t i = 0; i < 16; ++i) map16.push_back(i * 16 * 257);
  for (uint32_t i = 0; i < 16; ++i) map16.push_back(i % 2 ? 0x1200 : 0x1234);
  for (uint32_t i = 0; i < 16; ++i) map16.push_back(i);
  std::vector<uint32_t> map256(768, 0);
  map256[255] = 0xFFFF;
  map256[256 + 255] = 0x8000;
  map256[512 + 255] = 0x0080;
  const std::vector<Case> cases = {
      {"bilevel", {.bits = 1, .photometric = 0}, {{0, {0, 0, 0}}, {1, {255, 255, 255}}}},
      {"4-bit grey", {.bits = 4}, {{0, {0, 0, 0}}, {1, {16, 16, 16}}, {15, {240, 240, 240}}}},
      {"4-bit grey, white is zero", {.bits = 4, .photometric = 0}, {{0, {240, 240, 240}}, {15, {0, 0, 0}}}},
      {"8-bit grey", {}, {{0, {0, 0, 0}}, {100, {100, 100, 100}}, {255, {255, 255, 255}}}},
      {"4-bit palette", {.bits = 4, .photometric = 3, .colorMap = map16},
       {{0, {0, 0x34, 0}}, {1, {16, 0x12, 1}}, {15, {240, 0x12, 15}}}},
      {"8-bit palette, Motorola", {.motorola = true, .photometric = 3, .colorMap = map256},
       {{0, {0, 0, 0}}, {255, {255, 0x80, 0x80}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("p.tif", TiffOf(c.picture, RandomRows(2, 8, 1)));
    PictureDescriptor descriptor;
    ASSERT_EQ(Tiff.ReadHeader(descriptor, path), PictureOk);
    for (const auto& [index, colour] : c.entries) EXPECT_EQ(descriptor.palette[index], colour) << index;
  }
}

TEST_F(TiffReaderTest, TwoStripsOfThreeHundredRows) {
  // 480 rows with RowsPerStrip 300, the second strip stored before the first.
  const Rows rows = RandomRows(480, 16, 7);
  const std::string file = TiffOf({.width = 16, .rowsPerStrip = 300}, rows);
  const uint32_t first = 8, second = 8 + 300 * 16, end = second + 180 * 16;
  std::string swapped =
      file.substr(0, first) + file.substr(second, end - second) + file.substr(first, second - first) + file.substr(end);
  const size_t table = file.find(Le32(first) + Le32(second), end);
  ASSERT_NE(table, std::string::npos);
  swapped.replace(table, 8, Le32(first + 180 * 16) + Le32(first));
  ExpectRows(swapped, rows);
}

TEST_F(TiffReaderTest, ThousandsOfStripsOfOneRow) {
  // More strips than the reader holds offsets of at a time, in every
  // compression.
  const Rows rows = RandomRows(2100, 16, 9, 4);
  for (const uint16_t compression : {1, 5, 32773}) {
    SCOPED_TRACE(compression);
    ExpectRows(TiffOf({.width = 16, .compression = compression, .rowsPerStrip = 1}, rows), rows);
  }
  // The offset table moved to the file's end with its first 1500 entries
  // only: the strips they give are delivered, and the decode ends at the
  // first entry the file does not hold.
  std::string file = TiffOf({.width = 16, .rowsPerStrip = 1}, rows);
  const size_t table = file.find(Le32(8) + Le32(8 + 16));
  ASSERT_NE(table, std::string::npos);
  const size_t entry = file.find(Le16(273) + Le16(4) + Le32(2100) + Le32(static_cast<uint32_t>(table)));
  ASSERT_NE(entry, std::string::npos);
  file.replace(entry + 8, 4, Le32(static_cast<uint32_t>(file.size())));
  file += file.substr(table, 4 * 1500);
  const std::string path = Write("cut.tif", file);
  PictureDescriptor descriptor;
  ASSERT_EQ(Tiff.ReadHeader(descriptor, path), PictureOk);
  EXPECT_EQ(Decode(Tiff, path, descriptor), PictureBadStructure);
  ASSERT_EQ(Sink().rows.size(), 1500u);
  EXPECT_TRUE(Sink().rows == Rows(rows.begin(), rows.begin() + 1500));
}

TEST_F(TiffReaderTest, UncompressedRowsAcrossTheReadersWindow) {
  // Rows of 4500 and of 9000 bytes: the 8192-byte window ends inside rows,
  // or a row is longer than the window.
  for (const uint16_t width : {1500, 3000}) {
    SCOPED_TRACE(width);
    const TiffPicture picture{.width = width, .samples = 3, .photometric = 2};
    const Rows rows = RandomRows(9, 3u * width, 13);
    ExpectRows(TiffOf(picture, rows), Delivered(picture, rows));
  }
}

TEST_F(TiffReaderTest, LzwTableReachingCode4094WithoutAClearStartsAgain) {
  // Noise: the table fills after about 3800 codes; the encoder sends no clear
  // and goes on with 9-bit codes where the decoder starts again by itself.
  const Rows rows = RandomRows(60, 200, 9);
  std::vector<uint8_t> all;
  for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
  const std::vector<uint16_t> codes = LzwCodes(all, 8, FullTable::SelfReset);
  ASSERT_GT(codes.size(), 2 * 3837u);
  ASSERT_EQ(std::count(codes.begin(), codes.end(), 256), 1);
  ExpectRows(TiffOf({.width = 200, .compression = 5}, rows), rows);
}

TEST_F(TiffReaderTest, LzwStripLongerThanItsInputBufferIsReadInPieces) {
  const Rows rows = RandomRows(150, 200, 11);
  std::vector<uint8_t> all;
  for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
  ASSERT_GT(PackTiffCodes(LzwCodes(all, 8, FullTable::SelfReset)).size(), 2 * 16384u);
  ExpectRows(TiffOf({.width = 200, .compression = 5}, rows), rows);
}

TEST_F(TiffReaderTest, LzwStripEndsAtACodeAboveTheNextFreeCode) {
  // Rows of 2 bytes: 1 2 3 4, then code 300 while 261 is the next free one.
  const TiffPicture picture{.width = 2, .compression = 5, .strip = PackTiffCodes({256, 1, 2, 3, 4, 300, 5, 6, 257})};
  ExpectRows(TiffOf(picture, Rows(3, {0, 0})), {{1, 2}, {3, 4}});
}

TEST_F(TiffReaderTest, LzwClearCodesAndEarlyEnds) {
  struct Case {
    const char* what;
    std::vector<uint16_t> codes;
    Rows rows;  // of 2 bytes
  };
  const std::vector<Case> cases = {
      {"no clear at the start", {1, 2, 3, 4, 257}, {{1, 2}, {3, 4}}},
      // The stream's first clear is skipped, a second one ends the strip ...
      {"two clears at the start", {256, 256, 1, 2, 257}, {}},
      // ... while after a clear inside the stream one more is skipped.
      {"two clears inside the stream", {256, 1, 2, 256, 256, 3, 4, 257}, {{1, 2}, {3, 4}}},
      {"three clears inside the stream", {256, 1, 2, 256, 256, 256, 3, 4, 257}, {{1, 2}}},
      {"a table code right after a clear ends the strip", {256, 1, 2, 256, 258, 257}, {{1, 2}}},
      {"the end code right after a clear", {256, 1, 2, 256, 257, 3, 4}, {{1, 2}}},
      // 7; 258 (not yet in the table) = 7 7 across rows 0 and 1; 258 = 7 7;
      // the fifth 7 starts a row that the strip does not complete.
      {"strings across rows, the last row incomplete", {256, 7, 258, 258, 257}, {{7, 7}, {7, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TiffPicture picture{.width = 2, .compression = 5, .strip = PackTiffCodes(c.codes)};
    ExpectRows(TiffOf(picture, Rows(4, {0, 0})), c.rows);
  }
}

TEST_F(TiffReaderTest, HorizontalDifferencingIsUndone) {
  const TiffPicture grey{.width = 4, .compression = 5, .edit = With({317, 3, 1, 2})};
  ExpectRows(TiffOf(grey, {{10, 10, 10, 10}, {200, 156, 156, 255}}), {{10, 20, 30, 40}, {200, 100, 0, 255}});
  const TiffPicture rgb{.width = 2, .samples = 3, .compression = 5, .photometric = 2, .edit = With({317, 3, 1, 2})};
  ExpectRows(TiffOf(rgb, {{1, 2, 3, 1, 1, 1}}), {{1, 2, 3, 2, 3, 4}});
}

TEST_F(TiffReaderTest, PackBitsPacketsNeverWritePastTheRow) {
  // Rows of 3 bytes: a literal of 5 keeps 3 and loses 2; a no-op packet; a
  // repeat of 4 keeps 3; a literal of 3.
  const TiffPicture picture{.width = 3, .compression = 32773,
                            .strip = "\x04\x01\x02\x03\x09\x09" "\x80" "\xFD\x07" "\x02\x0A\x0B\x0C"};
  ExpectRows(TiffOf(picture, Rows(3, {0, 0, 0})), {{1, 2, 3}, {7, 7, 7}, {10, 11, 12}});
}

TEST_F(TiffReaderTest, LzwStringsWrittenLongBeforeAreStillRight) {
  // Bytes of four values make entries; then 400000 equal bytes push their
  // strings out of the bytes the decoder holds, with few new entries; then
  // the first bytes again take the early entries. No table reset between.
  std::mt19937 random(21);
  std::vector<uint8_t> all;
  for (int i = 0; i < 4000; ++i) all.push_back(static_cast<uint8_t>(random() % 4));
  all.insert(all.end(), 400000, 7);
  all.insert(all.end(), all.begin(), all.begin() + 4000);
  ASSERT_LT(LzwCodes(all, 8, FullTable::SelfReset).size(), 3800u);
  // Rows of 8 bytes, which long strings span many of, and of 1000.
  for (const uint16_t width : {8, 1000}) {
    SCOPED_TRACE(width);
    Rows rows;
    for (size_t at = 0; at < all.size(); at += width) rows.emplace_back(all.begin() + at, all.begin() + at + width);
    ExpectRows(TiffOf({.width = width, .compression = 5}, rows), rows);
  }
}

TEST_F(TiffReaderTest, PackBitsRowsAcrossTheReadersInput) {
  // Rows of runs and single bytes, each row's last packet running past its
  // end (the bytes past it are lost) and no-op packets between, in a strip
  // longer than the reader takes in one piece (65535 bytes), so that
  // packets lie across the piece's end.
  for (const uint16_t samples : {1, 3}) {
    SCOPED_TRACE(samples);
    const TiffPicture picture{.width = 45, .samples = samples, .compression = 32773,
                              .photometric = static_cast<uint16_t>(samples == 3 ? 2 : 1)};
    std::mt19937 random(5 + samples);
    Rows rows(samples == 1 ? 5000 : 2000, std::vector<uint8_t>(45u * samples));
    std::string strip;
    for (auto& row : rows) {
      for (size_t x = 0; x < row.size();) {
        const size_t run = std::min<size_t>(row.size() - x, random() % 3 == 0 ? 1 + random() % 140 : 1);
        std::fill_n(row.begin() + static_cast<long>(x), run, static_cast<uint8_t>(random()));
        x += run;
      }
      // All but the last byte packed; the last byte's packet is made longer
      // than the row has room for.
      std::string packed = PackBits({row.begin(), row.end() - 1});
      if (random() % 2 == 0) packed.insert(0, "\x80");
      const size_t extra = 1 + random() % 120;
      if (random() % 2 == 0) {
        packed += static_cast<char>(257 - (1 + extra));
        packed += static_cast<char>(row.back());
      } else {
        packed += static_cast<char>(extra);
        packed += static_cast<char>(row.back());
        for (size_t i = 0; i < extra; ++i) packed += static_cast<char>(random());
      }
      strip += packed;
    }
    ASSERT_GT(strip.size(), 65535u);
    TiffPicture stored = picture;
    stored.strip = strip;
    ExpectRows(TiffOf(stored, rows), Delivered(picture, rows));
  }
}

TEST_F(TiffReaderTest, PackBitsLiteralAcrossTheEndOfAPiece) {
  // Rows of 100 bytes: a repeat of 2, then a literal packet of 128 of which
  // 98 are kept. After 37 no-op packets, the literal of row 499 starts 127
  // bytes before the end of the strip's first piece of 65535 bytes.
  const Rows literals = RandomRows(600, 128, 17);
  std::string strip(37, '\x80');
  Rows expected;
  for (const auto& literal : literals) {
    strip += "\xFF\x2A";
    strip += static_cast<char>(127) + Bytes(literal);
    std::vector<uint8_t> row = {42, 42};
    row.insert(row.end(), literal.begin(), literal.begin() + 98);
    expected.push_back(row);
  }
  ASSERT_EQ(65535 - (37 + 499 * 131 + 2), 127);
  ExpectRows(TiffOf({.width = 100, .compression = 32773, .strip = strip}, expected), expected);
}

TEST_F(TiffReaderTest, MissingBitsPerSampleMeansBilevel) {
  const Rows rows = {{0xF0, 0x0F}, {0x55, 0xAA}};
  ExpectRows(TiffOf({.width = 16, .bits = 1, .edit = Without(258)}, rows), rows);
}

TEST_F(TiffReaderTest, CompressionTextsAndUndecodedCompressions) {
  const std::vector<std::pair<uint16_t, std::string>> cases = {
      {1, "bez komprese"},      {2, "Huffman (nepodp.)"}, {3, "CCITT 3 (nepodp.)"}, {4, "CCITT 4 (nepodp.)"},
      {5, "LZW komprese"},      {32773, "RLC komprese"},  {7, "neznámá komprese"},
  };
  for (const auto& [compression, text] : cases) {
    SCOPED_TRACE(text);
    // Rows stored uncompressed; only the tag tells otherwise.
    const std::string path = Write("c.tif", TiffOf({.bits = 1, .edit = With({259, 3, 1, compression})}, {{1}, {2}}));
    PictureDescriptor descriptor;
    ASSERT_EQ(Tiff.ReadHeader(descriptor, path), PictureOk);
    EXPECT_EQ(std::string(descriptor.compressionText), Utf8ToKamenicky(text));
    EXPECT_EQ(descriptor.compressionKind, compression == 5 ? 1 : compression == 32773 ? 2 : 0);
    if (compression != 1 && compression != 5 && compression != 32773) {
      EXPECT_EQ(Decode(Tiff, path, descriptor), PictureBadStructure);
      EXPECT_TRUE(Sink().rows.empty());
    }
  }
}

TEST_F(TiffReaderTest, RefusedFilesAndLayouts) {
  struct Case {
    const char* what;
    TiffPicture picture;
  };
  auto sixteenBitTable = [](std::vector<TiffEntry>& entries) {
    for (auto& e : entries) {
      if (e.tag == 273) e.type = 3;
    }
  };
  const std::vector<Case> cases = {
      {"16 bits per sample", {.bits = 16}},
      {"2 bits per sample", {.bits = 2}},
      {"RGB with alpha", {.samples = 4, .photometric = 2}},
      {"grey with alpha", {.samples = 2}},
      {"sample sizes that differ", {.samples = 3, .photometric = 2, .bitsValues = {8, 8, 4}}},
      {"planar RGB", {.samples = 3, .photometric = 2, .edit = With({284, 3, 1, 2})}},
      {"no width", {.edit = Without(256)}},
      {"no height", {.edit = Without(257)}},
      {"no strips", {.edit = Without(273)}},
      {"several strips without RowsPerStrip", {.rowsPerStrip = 1, .edit = Without(278)}},
      {"several strips in a 16-bit table", {.rowsPerStrip = 1, .edit = sixteenBitTable}},
      {"floating point predictor", {.compression = 5, .edit = With({317, 3, 1, 3})}},
      {"rows longer than 65535 bytes", {.width = 30000, .samples = 3, .photometric = 2}},
      // Sizes that do not fit 16 bits are refused, not cut to their low half.
      {"a LONG width of 65541", {.edit = With({256, 4, 1, 65541})}},
      {"a LONG height of 65540", {.edit = With({257, 4, 1, 65540})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("bad.tif", TiffOf(c.picture, RandomRows(4, 24, 1)));
    PictureDescriptor descriptor;
    EXPECT_EQ(Tiff.ReadHeader(descriptor, path), PictureBadStructure);
    descriptor.width = 8;
    descriptor.depth = 8;
    EXPECT_EQ(Decode(Tiff, path, descriptor), PictureBadStructure);
    EXPECT_TRUE(Sink().rows.empty());
  }
  PictureDescriptor descriptor;
  EXPECT_EQ(Tiff.ReadHeader(descriptor, Write("x.tif", "IX*\x00\x08\x00\x00\x00"s)), PictureBadStructure);
  EXPECT_EQ(Tiff.ReadHeader(descriptor, "C:\\MISSING.TIF"), PictureOpenFailed);
  EXPECT_EQ(Tiff.DecodeRows(descriptor, "C:\\MISSING.TIF"), PictureOpenFailed);
}

TEST_F(TiffReaderTest, StripsTheFileDoesNotHoldEndTheDecode) {
  struct Case {
    const char* what;
    TiffPicture picture;
    size_t kept;  // bytes of the strip that the file holds
  };
  const std::vector<Case> cases = {
      {"uncompressed row cut short", {}, 20},
      {"PackBits data cut short", {.compression = 32773}, 3},
      {"LZW strip beyond the file", {.compression = 5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = TiffOf(c.picture, RandomRows(4, 8, 2));
    // The strip moves to the file's end, with only its first bytes.
    const size_t entry = file.find(Le16(273) + Le16(4) + Le32(1) + Le32(8));
    ASSERT_NE(entry, std::string::npos);
    file.replace(entry + 8, 4, Le32(static_cast<uint32_t>(file.size())));
    file += file.substr(8, c.kept);
    const std::string path = Write("cut.tif", file);
    PictureDescriptor descriptor;
    ASSERT_EQ(Tiff.ReadHeader(descriptor, path), PictureOk);
    EXPECT_EQ(Decode(Tiff, path, descriptor), PictureBadStructure);
    EXPECT_LT(Sink().rows.size(), 4u);
  }
}

TEST_F(TiffReaderTest, LzwTablesThatCannotBeHadGiveNoMemory) {
  const std::string path = Write("lzw.tif", TiffOf({.compression = 5}, RandomRows(4, 8, 3)));
  PictureDescriptor descriptor;
  ASSERT_EQ(Tiff.ReadHeader(descriptor, path), PictureOk);
  StartMemory(30000);  // the window, the row and the strip's input, not the code table
  freeAtStart = FreeMemory();
  EXPECT_EQ(Decode(Tiff, path, descriptor), PictureNoMemory);
  EXPECT_TRUE(Sink().rows.empty());
}

}  // namespace
