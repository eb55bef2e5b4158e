#include "player/pictures/pcx_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"
#include "player/pictures/picture_loader.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Input for Header(). The corners are inclusive, so the zero defaults describe a picture of one
// pixel, and a test sets just the fields it needs.
struct PcxLayout {
  uint8_t version = 5;
  uint8_t bitsPerPixel = 8;
  uint8_t planes = 1;
  uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  uint16_t bytesPerLine = 0;
  uint8_t headerPalette[48] = {};
};

// Lays out the 128 bytes that precede the data. Bytes without a field here stay zero.
std::string Header(const PcxLayout& l) {
  std::string h(128, '\0');
  // Stores a 16-bit field low byte first: 640 is 0x0280 and becomes 80 02.
  auto put16 = [&h](int at, uint16_t v) {
    h[at] = static_cast<char>(v & 255);
    h[at + 1] = static_cast<char>(v >> 8);
  };
  h[0] = 10;
  h[1] = static_cast<char>(l.version);
  h[2] = 1;
  h[3] = static_cast<char>(l.bitsPerPixel);
  put16(4, l.xMin);
  put16(6, l.yMin);
  put16(8, l.xMax);
  put16(10, l.yMax);
  for (int i = 0; i < 48; ++i) h[16 + i] = static_cast<char>(l.headerPalette[i]);
  h[65] = static_cast<char>(l.planes);
  put16(66, l.bytesPerLine);
  return h;
}

// Run-length encodes one scan line: runs of up to 63 equal bytes, and bytes
// with both top bits set always as a run.
std::string Encode(const Bytes& line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && line[i + n] == line[i] && n < 63) ++n;
    // A marker has both top bits set and the run length in its low six, hence the limit of 63. A
    // single 0xC5 must be written as C1 C5, as alone it would read as a run of 5; a single 0x12
    // stays one byte.
    if (n > 1 || (line[i] & 0xC0) == 0xC0) out += static_cast<char>(0xC0 | n);
    out += static_cast<char>(line[i]);
    i += n;
  }
  return out;
}

// The rows a decode hands on, each of the class's row length.
std::vector<Bytes> sunkRows;
// Must be set before a decode starts, because the sink gets a bare pointer without a length.
size_t sunkRowBytes = 0;
// The rows collected so far give the number expected next, so a skipped, repeated or misplaced row
// fails here. The row is copied, which keeps it intact when the decoder goes on to the next one.
void CollectRow(const uint8_t* row, uint16_t number) {
  EXPECT_EQ(number, sunkRows.size());
  sunkRows.emplace_back(row, row + sunkRowBytes);
}

class PcxReaderTest : public ::testing::Test {
 protected:
  // The drive is mapped before the DOS file layer starts. sunkRows is global and would otherwise
  // still hold the rows of the test before.
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    StartMemory(500000);
    sunkRows.clear();
  }

  // Points drive C away from the scratch folder, which belongs to this test object and does not
  // outlive it.
  void TearDown() override {
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  // Writes the file and reads its header.
  int16_t ReadHeaderOf(const std::string& file, PictureDescriptor& d) {
    WriteHostFile(scratch.File("pic.pcx"), file);
    // Clears what an earlier header left behind. The palette test depends on it when it expects
    // entry 16 to be still at its default.
    d = PictureDescriptor();
    return pcx::ReadHeader(d, "C:\\pic.pcx");
  }

  // Reads the header and decodes all rows into sunkRows.
  int16_t Decode(const std::string& file, PictureDescriptor& d) {
    int16_t result = ReadHeaderOf(file, d);
    // After a refused header nothing is decoded, and sunkRows keeps its earlier contents.
    if (result != 0) return result;
    sunkRows.clear();
    sunkRowBytes = DecodedRowBytes(PixelClassOf(d.depth), d.width);
    // Has to follow the header read, since ReadHeaderOf replaces the whole descriptor.
    d.rowSink = CollectRow;
    uint32_t freeBefore = FreeMemory();
    result = pcx::DecodeRows(d, "C:\\pic.pcx");
    EXPECT_EQ(FreeMemory(), freeBefore) << "the decode gives back its buffers";
    return result;
  }

  ScratchFolder scratch;
};

// Repeatable filler that also yields bytes with both top bits set, such as Noise(2) = 194 = 0xC2,
// so that Encode has to write them as runs of 1.
uint8_t Noise(uint32_t i) { return static_cast<uint8_t>(i * 97 + i / 3 + (i >> 8) * 13); }

TEST_F(PcxReaderTest, HeaderFieldsAndLayouts) {
  struct Case {
    uint8_t bits, planes;
    uint16_t xMin, xMax, yMin, yMax, bytesPerLine;
    int16_t result;
    uint16_t width, height, depth;
    uint32_t dataSize;
  };
  const Case cases[] = {
      {1, 4, 0, 639, 0, 479, 80, 0, 640, 480, 4, 153600},
      {1, 1, 0, 639, 0, 479, 80, 0, 640, 480, 1, 38400},
      {4, 1, 0, 99, 0, 9, 50, 0, 100, 10, 4, 520},
      {8, 1, 10, 19, 5, 6, 10, 0, 10, 2, 8, 24},  // Xmin 10, Xmax 19: width 10
      {8, 3, 0, 640, 0, 0, 642, 0, 641, 1, 24, 1924},
      {2, 1, 0, 9, 0, 9, 4, 2, 10, 10, 2, 40},    // layouts the decoder does not know
      {1, 2, 0, 9, 0, 9, 2, 2, 10, 10, 2, 40},
      {1, 3, 0, 9, 0, 9, 2, 2, 10, 10, 3, 40},
      {4, 4, 0, 9, 0, 9, 6, 2, 10, 10, 4, 80},
      {8, 4, 0, 9, 0, 9, 10, 2, 10, 10, 8, 120},
      {8, 1, 0, 9, 0, 9, 40000, 2, 10, 10, 8, 120},  // a line far longer than its buffer
      {8, 3, 0, 9, 0, 9, 50, 2, 10, 10, 24, 320},
      {1, 4, 0, 99, 0, 0, 14, 0, 100, 1, 4, 52},      // even-padded planes fit
      {1, 4, 0, 99, 0, 0, 30, 2, 100, 1, 4, 52},      // four planes of 30 bytes do not
      // Corners that give no size in 16 bits are refused, not wrapped.
      {8, 1, 65000, 100, 0, 9, 640, 2, 0, 0, 0, 0},   // Xmax below Xmin
      {8, 1, 0, 9, 60000, 5, 10, 2, 0, 0, 0, 0},      // Ymax below Ymin
      {1, 1, 0, 65535, 0, 0, 8192, 2, 0, 0, 0, 0},    // 65536 wide
  };
  for (const Case& c : cases) {
    PcxLayout layout;
    layout.bitsPerPixel = c.bits;
    layout.planes = c.planes;
    layout.xMin = c.xMin;
    layout.xMax = c.xMax;
    layout.yMin = c.yMin;
    layout.yMax = c.yMax;
    layout.bytesPerLine = c.bytesPerLine;
    std::string file = Header(layout) + std::string(50, '\0');
    PictureDescriptor d;
    EXPECT_EQ(ReadHeaderOf(file, d), c.result) << int(c.bits) << "x" << int(c.planes) << " " << c.bytesPerLine;
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.depth, c.depth);
    EXPECT_EQ(d.dataSize, c.dataSize) << int(c.bits) << "x" << int(c.planes);
    EXPECT_STREQ(d.compressionText, "RLC komprese");
    EXPECT_EQ(d.fileSize, file.size());
  }
}

TEST_F(PcxReaderTest, PaletteFromTheHeaderTheEndOrTheFixedTable) {
  PcxLayout layout;
  layout.xMax = 3;
  layout.bytesPerLine = 4;
  // Falls from 200 to 153, so entry 0 is 200, 199, 198. The end palette starts with 0, 1, 2, and a
  // palette from the wrong place shows at the first entry.
  for (int i = 0; i < 48; ++i) layout.headerPalette[i] = static_cast<uint8_t>(200 - i);
  std::string endPalette(768, '\0');
  // The period of 251 is no multiple of 3, so the colours do not fall into step with it: entry 83
  // is 249, 250, 0.
  for (int i = 0; i < 768; ++i) endPalette[i] = static_cast<char>(i % 251);
  const std::string data = Encode({1, 2, 3, 4});

  auto headerEntry = [&](int i) { return RgbColour{layout.headerPalette[3 * i], layout.headerPalette[3 * i + 1], layout.headerPalette[3 * i + 2]}; };
  auto endEntry = [&](int i) {
    return RgbColour{static_cast<uint8_t>(endPalette[3 * i]), static_cast<uint8_t>(endPalette[3 * i + 1]), static_cast<uint8_t>(endPalette[3 * i + 2])};
  };
  PictureDescriptor d;

  // Version 5, 8 bits, mark 12: 256 entries from the end.
  ASSERT_EQ(ReadHeaderOf(Header(layout) + data + '\x0c' + endPalette, d), 0);
  // The mark stands 769 bytes before the end of the file, directly in front of the 768 palette
  // bytes.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(d.palette[i], endEntry(i)) << i;

  // Without the mark: the header's 16 entries, the rest untouched.
  ASSERT_EQ(ReadHeaderOf(Header(layout) + data + '\x0b' + endPalette, d), 0);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(d.palette[i], headerEntry(i)) << i;
  EXPECT_EQ(d.palette[16], RgbColour{});

  // Version 2: the header's palette, the end is not looked at.
  layout.version = 2;
  ASSERT_EQ(ReadHeaderOf(Header(layout) + data + '\x0c' + endPalette, d), 0);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(d.palette[i], headerEntry(i)) << i;
  EXPECT_EQ(d.palette[16], RgbColour{});

  // Version 3 with 16 colours: the fixed table.
  layout.version = 3;
  layout.bitsPerPixel = 1;
  layout.planes = 4;
  layout.bytesPerLine = 2;
  // The 4 pixels of a row need one byte per plane, padded to 2, so the single line is 4 x 2 = 8
  // bytes.
  ASSERT_EQ(ReadHeaderOf(Header(layout) + Encode(Bytes(8, 0)), d), 0);
  EXPECT_EQ(d.palette[0], (RgbColour{0, 0, 14}));
  EXPECT_EQ(d.palette[4], (RgbColour{248, 1, 44}));
  EXPECT_EQ(d.palette[15], (RgbColour{0, 104, 31}));

  // 1 bit: black and white whatever the header holds.
  layout.version = 5;
  layout.planes = 1;
  ASSERT_EQ(ReadHeaderOf(Header(layout) + Encode(Bytes(2, 0)), d), 0);
  EXPECT_EQ(d.palette[0], (RgbColour{0, 0, 0}));
  EXPECT_EQ(d.palette[1], (RgbColour{255, 255, 255}));
  EXPECT_EQ(d.palette[2], RgbColour{});

  // A file shorter than 769 bytes cannot end with a 256-colour palette.
  layout.bitsPerPixel = 8;
  layout.bytesPerLine = 4;
  // Version 5 with 8 bits would qualify for the end palette, but the file has only 128 + 4 = 132
  // bytes, so the header's entries are used.
  ASSERT_EQ(ReadHeaderOf(Header(layout) + data, d), 0);
  EXPECT_EQ(d.palette[0], headerEntry(0));
}

TEST_F(PcxReaderTest, DecodedRowsOfEveryLayout) {
  struct Case {
    uint8_t bits, planes;
    uint16_t width, height, bytesPerLine;
  };
  // The line lengths include padding: 13 pixels of 1 bit fill 2 bytes, 101 pixels of 8 bits are
  // stored as 102 bytes. What is padding must not turn up as pixels.
  const Case cases[] = {
      {1, 4, 640, 480, 80},  // line of 320 bytes: 480 rows of 320 nibble bytes
      {1, 4, 100, 3, 14},    // even-padded planes at 14, 28 and 42
      {1, 4, 13, 2, 2},
      {4, 1, 31, 4, 16},
      {8, 1, 101, 5, 102},
      {8, 3, 33, 4, 34},
      {1, 1, 70, 6, 10},
  };
  for (const Case& c : cases) {
    PcxLayout layout;
    layout.bitsPerPixel = c.bits;
    layout.planes = c.planes;
    layout.xMax = static_cast<uint16_t>(c.width - 1);
    layout.yMax = static_cast<uint16_t>(c.height - 1);
    layout.bytesPerLine = c.bytesPerLine;
    std::string file = Header(layout);
    std::vector<Bytes> lines;
    for (int y = 0; y < c.height; ++y) {
      Bytes line(static_cast<size_t>(c.bytesPerLine) * c.planes);
      for (size_t i = 0; i < line.size(); ++i) line[i] = Noise(static_cast<uint32_t>(y * 1000 + i));
      // Some runs, crossing plane boundaries.
      for (size_t i = 3; i < std::min<size_t>(line.size(), 3 + c.bytesPerLine + 5); ++i) line[i] = 0x77;
      lines.push_back(line);
      file += Encode(line);
    }
    PictureDescriptor d;
    ASSERT_EQ(Decode(file, d), 0) << int(c.bits) << "x" << int(c.planes);
    ASSERT_EQ(sunkRows.size(), c.height);
    for (int y = 0; y < c.height; ++y) {
      const Bytes& line = lines[y];
      const Bytes& row = sunkRows[y];
      for (int x = 0; x < c.width; ++x) {
        int bpl = c.bytesPerLine;
        if (c.bits == 1 && c.planes == 4) {
          int pixel = 0;
          // Plane p supplies bit p of the pixel, the first plane the lowest. Pixel 9 is bit 6 of
          // byte 1 in each plane and lands in the low nibble of row byte 4.
          for (int p = 0; p < 4; ++p) pixel |= (line[p * bpl + x / 8] >> (7 - x % 8) & 1) << p;
          int nibble = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
          ASSERT_EQ(nibble, pixel) << c.width << " row " << y << " x " << x;
        } else if (c.planes == 3) {
          // The file holds a plane of red, then green, then blue; the decoded row holds blue,
          // green, red for each pixel.
          ASSERT_EQ(row[3 * x], line[2 * bpl + x]);
          ASSERT_EQ(row[3 * x + 1], line[bpl + x]);
          ASSERT_EQ(row[3 * x + 2], line[x]);
        }
      }
      if (c.planes == 1) {
        // Single-plane rows are handed on as stored. The comparison goes by the row's length, so
        // the padding behind it in the line is left out.
        ASSERT_TRUE(std::equal(row.begin(), row.end(), line.begin())) << "row " << y;
      }
    }
  }
}

// The decoder takes codes inside the file reader's window through a pointer
// and those at its end through byte reads. Shifting the file by a few bytes
// puts a run's marker, a run's value and a literal on the window's last byte.
TEST_F(PcxReaderTest, CodesAtTheWindowsEndDecodeAsAnywhereElse) {
  PcxLayout layout;
  layout.xMax = 63;
  layout.yMax = 299;
  layout.bytesPerLine = 64;
  std::vector<Bytes> lines;
  for (int y = 0; y < 300; ++y) {
    Bytes line(64);
    for (int i = 0; i < 64; ++i) {
      int at = i + 5 * y;
      // Mixes the three kinds of code: 0xD0 needs a marker even when alone, values from 0x20 come
      // in short runs, and values from 0x80 to 0xB1 differ from their neighbours and stay
      // literals.
      line[i] = static_cast<uint8_t>(i % 11 == 0 ? 0xD0 : at / 3 % 2 == 0 ? 0x20 + at / 6 % 16 : 0x80 + i % 50);
    }
    lines.push_back(line);
  }
  const size_t windowEnd = 8192;  // the decode's window covers file bytes 0..8191 first
  std::map<std::string, int> lastByteKinds;
  for (int shift = 0; shift < 6; ++shift) {
    // Line 0 is all literals; its first shift pixels are written as runs of 1.
    Bytes first(64);
    std::string file = Header(layout);
    for (int i = 0; i < 64; ++i) {
      // Values stay between 0x10 and 0x9F and neighbours differ, so each byte can stand as a
      // literal.
      first[i] = static_cast<uint8_t>(i % 2 == 0 ? 0x10 + i : 0x60 + i);
      // A run of 1 decodes to the same pixel but takes one byte more, so everything behind it
      // moves by one while the picture stays the same.
      if (i < shift) file += '\xc1';
      file += static_cast<char>(first[i]);
    }
    lines[0] = first;
    std::string kinds;  // what each byte of the data is: m marker, v value, l literal
    for (int i = 0; i < 64; ++i) kinds += i < shift ? "mv" : "l";
    for (int y = 1; y < 300; ++y) {
      std::string code = Encode(lines[y]);
      for (size_t k = 0; k < code.size(); ++k) {
        bool marker = (static_cast<uint8_t>(code[k]) & 0xC0) == 0xC0;
        // One letter per byte of code keeps kinds in step with the file. The value after a marker
        // is skipped, because it may have both top bits set itself.
        kinds += marker ? "mv" : "l";
        if (marker) ++k;
      }
      file += code;
    }
    // More than two windows of data, so the window has to be refilled more than once.
    ASSERT_GT(file.size(), 2 * windowEnd);
    // kinds starts after the header, so file byte 8191 is its entry 8191 - 128 = 8063.
    ++lastByteKinds[std::string(1, kinds[windowEnd - 1 - 128])];

    PictureDescriptor d;
    ASSERT_EQ(Decode(file, d), 0) << shift;
    ASSERT_EQ(sunkRows.size(), 300u);
    for (int y = 0; y < 300; ++y) ASSERT_EQ(sunkRows[y], lines[y]) << "shift " << shift << " row " << y;
  }
  // Shows that the six shifts did put each kind on the last byte; otherwise the comparisons above
  // would prove nothing about the boundary.
  EXPECT_GT(lastByteKinds["m"], 0);
  EXPECT_GT(lastByteKinds["v"], 0);
  EXPECT_GT(lastByteKinds["l"], 0);
}

TEST_F(PcxReaderTest, RunsThatDoNotFitTheLine) {
  PcxLayout layout;
  layout.xMax = 3;
  layout.yMax = 3;
  layout.bytesPerLine = 4;
  // Line 0: C0 55 writes nothing; then 3 x 11, a run of 2 that does not fit,
  // another run, and the literal 44 that ends the line unwritten.
  // Line 1: 9 and 3 x 8. Line 2: a run of 5 that does not fit, then 7
  // ends the line: it keeps line 1's bytes. Line 3 ends with the file: the
  // rest of it is 0.
  std::string data = "\xc0\x55\xc3\x11\xc2\x22\xc1\x33\x44";
  data += "\x09\xc3\x08";
  data += "\xc5\x01\x07";
  data += "\x02";
  PictureDescriptor d;
  ASSERT_EQ(Decode(Header(layout) + data, d), 0);
  ASSERT_EQ(sunkRows.size(), 4u);
  EXPECT_EQ(sunkRows[0], (Bytes{0x11, 0x11, 0x11, 0}));
  EXPECT_EQ(sunkRows[1], (Bytes{9, 8, 8, 8}));
  EXPECT_EQ(sunkRows[2], (Bytes{9, 8, 8, 8}));
  EXPECT_EQ(sunkRows[3], (Bytes{2, 0, 0, 0}));
}

// A file cut short still decodes with 0; its rows end where the file does,
// the rest of the line it cuts being value 0 rather than the line before.
TEST_F(PcxReaderTest, TruncatedDataEndsTheRowsWhereTheFileEnds) {
  PcxLayout layout;
  layout.xMax = 9;
  layout.yMax = 99;
  layout.bytesPerLine = 10;
  std::string rows;
  for (int y = 0; y < 5; ++y) rows += Encode(Bytes(10, static_cast<uint8_t>(y + 1)));
  const Bytes cut = {10, 11, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::string tail;
    size_t rows;
  };
  const Case cases[] = {
      {"two literals of the sixth row", "\x0a\x0b", 6},
      {"a run of the sixth row", "\x0a\x0b\xc3\x07", 6},
      {"at a row's end", "", 5},
      {"a run marker without its value", "\xc4", 5},
      {"literals, then a run marker without its value", "\x0a\x0b\xc4", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PictureDescriptor d;
    ASSERT_EQ(Decode(Header(layout) + rows + c.tail, d), 0);
    ASSERT_EQ(sunkRows.size(), c.rows);
    EXPECT_EQ(sunkRows[4], Bytes(10, 5));
    if (c.rows == 6) {
      Bytes expected = cut;
      if (c.tail.size() == 4) expected[2] = expected[3] = expected[4] = 7;
      EXPECT_EQ(sunkRows[5], expected);
    }
  }
}

TEST_F(PcxReaderTest, DamagedFilesGiveTheirResults) {
  PcxLayout layout;
  layout.xMax = 639;
  layout.yMax = 479;
  layout.bytesPerLine = 640;
  struct Case {
    const char* what;
    std::string file;
    int16_t header, load;
  };
  std::string badManufacturer = Header(layout);
  badManufacturer[0] = 11;
  PcxLayout huge = layout;
  huge.bytesPerLine = 65535;
  PcxLayout twoBit = layout;
  twoBit.bitsPerPixel = 2;
  // A wrong first byte gives 2 from pcx::ReadHeader itself but 11 from LoadPicture. The
  // header-only case has to stay last, as the size check after the loop looks at the store it
  // leaves.
  const Case cases[] = {
      {"60-byte header", Header(layout).substr(0, 60), 2, 2},
      {"127-byte header", Header(layout).substr(0, 127), 2, 2},
      {"no PCX header", badManufacturer + std::string(100, '\0'), 2, 11},
      {"huge bytes per line", Header(huge) + std::string(100, '\0'), 2, 2},
      {"2 bits in one plane", Header(twoBit) + std::string(100, '\0'), 2, 2},
      {"header only", Header(layout), 0, 0},
  };
  StartMemory(500000);
  // StreamBuffer is global, so it is put back to its defaults before it is opened for this test.
  StreamBuffer = StreamBufferRecord();
  ResetPlayer();
  OpenStreamBuffer(32000);
  OpenPictureStore("C:\\picture.tmp", 156000);
  for (const Case& c : cases) {
    PictureDescriptor d;
    EXPECT_EQ(ReadHeaderOf(c.file, d), c.header) << c.what;
    RewritePictureStore();
    // Stands for an older picture: 100 bytes that a failed load must leave in place.
    std::vector<uint8_t> marker(100, 1);
    WritePictureStore(marker.data(), 100);
    EXPECT_EQ(LoadPicture("C:\\pic.pcx", false), c.load) << c.what;
    if (c.load != 0) {
      EXPECT_EQ(PictureStoreSize(), 100) << c.what << ": the store is untouched";
    }
  }
  // 640 pixels take 80 bytes per plane, and 80 x 4 planes x 480 rows is 153600.
  EXPECT_EQ(PictureStoreSize(), 153600) << "a header without data still gives a whole picture";
  EXPECT_EQ(TakeIoError(), 0);
  // A missing file.
  PictureDescriptor d;
  EXPECT_EQ(pcx::ReadHeader(d, "C:\\missing.pcx"), 1);
  EXPECT_EQ(pcx::DecodeRows(d, "C:\\missing.pcx"), 1);
}

// Damaged variants of good files: other layouts, line lengths, sizes, bytes
// and lengths. Each load ends with a result code and leaves either the old
// store or a whole picture; under the address sanitizer nothing is read or
// written out of bounds.
TEST_F(PcxReaderTest, DamagedVariantsNeverGoOutOfBounds) {
  StreamBuffer = StreamBufferRecord();
  ResetPlayer();
  OpenStreamBuffer(32000);
  OpenPictureStore("C:\\picture.tmp", 156000);
  std::vector<std::string> good;
  for (auto [bits, planes] : {std::pair{1, 1}, {1, 4}, {4, 1}, {8, 1}, {8, 3}}) {
    PcxLayout layout;
    layout.bitsPerPixel = static_cast<uint8_t>(bits);
    layout.planes = static_cast<uint8_t>(planes);
    layout.xMax = 49;
    layout.yMax = 29;
    // Whole bytes for 50 pixels, rounded up to an even number: 1 bit gives 7 and then 8, 4 bits
    // give 25 and then 26, 8 bits give 50.
    layout.bytesPerLine = static_cast<uint16_t>((50 * bits + 7) / 8 + 1) / 2 * 2;
    std::string file = Header(layout);
    for (int y = 0; y < 30; ++y) {
      Bytes line(static_cast<size_t>(layout.bytesPerLine) * planes);
      for (size_t i = 0; i < line.size(); ++i) line[i] = i % 9 < 4 ? 0x33 : Noise(static_cast<uint32_t>(y * 77 + i));
      file += Encode(line);
    }
    file += '\x0c' + std::string(768, '\x40');
    good.push_back(file);
  }
  // The fixed seed makes the sweep repeatable, so the number n printed by a failure leads back to
  // the same file.
  std::mt19937 random(1994);
  auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  std::map<int, int> outcomes;
  for (int n = 0; n < 600; ++n) {
    std::string file = good[pick(static_cast<uint32_t>(good.size()))];
    switch (pick(6)) {
      // Two times in three the bits per pixel become 1, 2, 4 or 8, which gets past simple checks
      // more often than a random byte.
      case 0: file[3] = static_cast<char>(pick(3) == 0 ? pick(256) : 1u << pick(4)); break;
      case 1: file[65] = static_cast<char>(pick(6)); break;
      // The high byte is mostly 0, so that many line lengths remain plausible and reach the
      // decoder.
      case 2: file[66] = static_cast<char>(pick(256)); file[67] = static_cast<char>(pick(3) == 0 ? pick(256) : 0); break;
      // Widths go up to 768 and heights up to 256. The largest picture takes 96 x 4 x 256 = 98304
      // bytes and fits the store of 156000.
      case 3: file[8] = static_cast<char>(pick(256)); file[9] = static_cast<char>(pick(3)); file[10] = static_cast<char>(pick(256)); break;
      case 4: for (int k = 0; k < 20; ++k) file[128 + pick(static_cast<uint32_t>(file.size() - 128))] = static_cast<char>(pick(256)); break;
      case 5: file.resize(pick(static_cast<uint32_t>(file.size()))); break;
    }
    file[1] = static_cast<char>(pick(6));
    WriteHostFile(scratch.File("pic.pcx"), file);
    RewritePictureStore();
    std::vector<uint8_t> marker(10, 1);
    WritePictureStore(marker.data(), 10);
    // Cleared so that the size check below cannot work with the geometry of an earlier load.
    StreamBuffer.geometry = {};
    int16_t result = LoadPicture("C:\\pic.pcx", false);
    ASSERT_TRUE(result == 0 || result == 2 || result == 3 || result == 4 || result == 11) << n << ": " << result;
    if (result == 0) {
      const PictureGeometry& g = StreamBuffer.geometry;
      // The store holds four planes whatever the depth of the file: an unaltered 50 x 30 picture
      // takes 30 x 4 x 7 = 840 bytes.
      ASSERT_EQ(PictureStoreSize(), g.height * 4 * ((g.width + 7) / 8)) << n;
    } else {
      ASSERT_EQ(PictureStoreSize(), 10) << n;
    }
    ++outcomes[result];
  }
  // Guards the sweep itself: if nearly all variants were refused, or nearly all loaded, one of the
  // two paths would go untested.
  EXPECT_GT(outcomes[0], 100) << "the sweep loads pictures";
  EXPECT_GT(outcomes[2], 100) << "and refuses broken ones";
  EXPECT_EQ(TakeIoError(), 0);
}

}  // namespace
