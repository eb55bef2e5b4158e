#include "player/pictures/picture_loader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "player/base/directories.h"
#include "player/display/drawing.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"
#include "player/pictures/colour_reduction.h"
#include "tests/player/pictures/format_fixtures.h"
#include "tests/test_support.h"

namespace {

// A format reader that makes its picture up: the header it reports, how many
// rows it delivers and what each operation returns are set by the test, and
// it notes what the pipeline did with it.
struct FakePicture {
  uint16_t width = 640, height = 480, depth = 8;
  bool redFirst = false;
  Palette palette = {};
  uint32_t rowsDelivered = 480;
  uint8_t (*rowByte)(uint32_t row, uint32_t i) = nullptr;  // RowByte when not set
  int16_t headerResult = 0;
  int16_t analysisResult = 0;
  int16_t conversionResult = 0;
  // Observations.
  int headerReads = 0;
  int decodes = 0;
  bool paletteZeroAtHeader = true;
  std::vector<int32_t> storePositions;  // after each row of the last decode
};

FakePicture fake;

uint8_t RowByte(uint32_t row, uint32_t i) { return static_cast<uint8_t>(row * 31 + i * 7 + i / 5); }

int16_t FakeReadHeader(PictureDescriptor& d, const std::string&) {
  ++fake.headerReads;
  for (const RgbColour& c : d.palette) fake.paletteZeroAtHeader = fake.paletteZeroAtHeader && c == RgbColour{};
  d.width = fake.width;
  d.height = fake.height;
  d.depth = fake.depth;
  d.redFirst = fake.redFirst;
  d.palette = fake.palette;
  return fake.headerResult;
}

int16_t FakeDecodeRows(PictureDescriptor& d, const std::string&) {
  ++fake.decodes;
  bool analysis = fake.depth >= 5 && fake.depth <= 8 && fake.decodes == 1;
  if (analysis && fake.analysisResult != 0) return fake.analysisResult;
  fake.storePositions.clear();
  std::vector<uint8_t> row(RowBufferBytes(PixelClassOf(d.depth), d.width));
  for (uint32_t r = 0; r < fake.rowsDelivered; ++r) {
    for (uint32_t i = 0; i < row.size(); ++i) row[i] = fake.rowByte != nullptr ? fake.rowByte(r, i) : RowByte(r, i);
    d.rowSink(row.data(), static_cast<uint16_t>(r));
    fake.storePositions.push_back(PictureStorePosition());
  }
  return analysis ? 0 : fake.conversionResult;
}

const PictureReader FakeReader = {FakeReadHeader, FakeDecodeRows};

int PlanarPixel(const std::vector<uint8_t>& row, int planeBytes, int x) {
  int colour = 0;
  for (int plane = 0; plane < 4; ++plane) colour |= (row[plane * planeBytes + x / 8] >> (7 - x % 8) & 1) << plane;
  return colour;
}

class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    StartDosFiles();
    StartMemory(600000);
    StreamBuffer = StreamBufferRecord();
    ResetPlayer();
    OpenStreamBuffer(32000);
    OpenPictureStore("C:\\picture.tmp", 156000);
    TakeIoError();
    fake = FakePicture();
  }

  void TearDown() override {
    TakeIoError();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  // Puts a marker picture of 1000 bytes into the store.
  static void FillStoreWithMarker() {
    RewritePictureStore();
    std::vector<uint8_t> marker(1000, 0x5A);
    WritePictureStore(marker.data(), 1000);
    EndPictureStoreAccess();
    StreamBuffer.geometry = {1, 2, 0, 0, 15, 4};
  }

  static std::vector<uint8_t> StoredRow(int y, int width) {
    std::vector<uint8_t> row(static_cast<size_t>(4 * ((width + 7) / 8)));
    SeekPictureStore(static_cast<int32_t>(y * row.size()));
    ReadPictureStore(row.data(), static_cast<uint16_t>(row.size()));
    EndPictureStoreAccess();
    return row;
  }

  ScratchFolder scratch;
};

TEST_F(PictureLoaderTest, FormatFromTheFirstTenBytes) {
  struct Case {
    std::string bytes;
    uint16_t format;
  };
  const std::string pad(8, '\0');
  const Case cases[] = {
      {std::string("\x0a\x05", 2) + pad, PcxFormat},
      {std::string("\x0a\x00", 2) + pad, PcxFormat},
      {std::string("\x0a\x06", 2) + pad, UnknownFormat},
      {"GIF89a" + pad, GifFormat},
      {std::string("II*\0", 4) + pad, TiffFormat},
      {std::string("MM\0*", 4) + pad, TiffFormat},
      {std::string("MM\0\0", 4) + pad, UnknownFormat},
      {std::string("II\0*", 4) + pad, UnknownFormat},
      {"BM" + pad, BmpFormat},
      {std::string("\x0a\x05", 2) + std::string(7, '\0'), UnknownFormat},  // 9 bytes
      {"", UnknownFormat},
  };
  for (const Case& c : cases) {
    WriteHostFile(scratch.File("pic"), c.bytes);
    EXPECT_EQ(DetectPictureFormat("C:\\pic"), c.format) << c.bytes.size() << " bytes";
  }
  EXPECT_EQ(DetectPictureFormat("C:\\missing.pcx"), UnknownFormat);
  EXPECT_EQ(LoadPicture("C:\\missing.pcx", false), PictureUnknownFormat);
  WriteHostFile(scratch.File("nine"), std::string("\x0a\x05", 2) + std::string(7, '\0'));
  EXPECT_EQ(LoadPicture("C:\\nine", false), PictureUnknownFormat);
}

// An 8-bit picture's rows are decoded once for the analysis pass and kept
// for the conversion; only a picture too large to keep is decoded twice.
TEST_F(PictureLoaderTest, EightBitPicturesAreDecodedTwiceOnlyWhenTooLargeToKeep) {
  struct Case {
    uint16_t depth, width, height;
    int decodes;
  };
  const Case cases[] = {{1, 640, 480, 1}, {4, 640, 480, 1}, {8, 640, 480, 1}, {24, 640, 480, 1},
                        {2, 640, 480, 1}, {6, 640, 480, 1}, {16, 640, 480, 1}, {8, 2100, 2000, 2}};
  for (const Case& c : cases) {
    fake = FakePicture();
    fake.depth = c.depth;
    fake.width = c.width;
    fake.height = c.height;
    fake.rowsDelivered = c.height;
    EXPECT_EQ(LoadPictureWith(FakeReader, "x", false), 0) << c.depth;
    EXPECT_EQ(fake.headerReads, 1);
    EXPECT_EQ(fake.decodes, c.decodes) << c.depth << " " << c.width;
  }
}

// The analysis pass counts every pixel of the width, and nothing past it: the
// 16 most frequent values take the places in order of their counts.
TEST_F(PictureLoaderTest, AnalysisPassCountsEveryPixelOfTheWidth) {
  fake.width = 21;  // two groups of 8 and 5 pixels more
  fake.height = 30;
  fake.rowsDelivered = 30;
  // Colours well apart, none near white or black, so nothing is merged.
  for (int v = 0; v < 256; ++v) {
    fake.palette[v] = {static_cast<uint8_t>(64 + 16 * (v % 8)), static_cast<uint8_t>(64 + 16 * (v / 8 % 8)),
                       static_cast<uint8_t>(100 + 16 * (v / 64))};
  }
  // Columns 0..15 show 100..115, columns 16..20 show 1..5, each 30 times; the
  // row buffer's bytes past the width would show 6, 7 and 8.
  fake.rowByte = [](uint32_t, uint32_t i) { return static_cast<uint8_t>(i < 16 ? 100 + i : i - 15); };
  ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
  // Equal counts: the lower value first.
  EXPECT_EQ(ChosenColours(),
            (std::array<uint8_t, 16>{1, 2, 3, 4, 5, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}));
}

TEST_F(PictureLoaderTest, RowsAreWrittenInBatches) {
  struct Case {
    uint16_t depth;
    uint32_t rowsPerBatch;
    uint16_t height;
  };
  // 640 pixels, 32000-byte buffer: shares 6400, 16000, 21332 and 26181 bytes.
  // For 8 bits: full batches of 33 rows, then a shorter one. An 8-bit
  // picture is tall enough here to be decoded again for the conversion pass,
  // where the fake reader sees the store's positions. The store gets as many
  // whole batches at a time as fit 65535 bytes, written when the next batch
  // would not fit; the rest comes once the decode is over.
  const Case cases[] = {{1, 76, 480}, {4, 49, 480}, {8, 33, 6600}, {24, 13, 480}};
  for (const Case& c : cases) {
    fake = FakePicture();
    fake.depth = c.depth;
    fake.height = c.height;
    fake.rowsDelivered = c.height;
    ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
    ASSERT_EQ(fake.storePositions.size(), c.height);
    uint32_t pending = 0, staged = 0, written = 0;  // rows
    for (uint32_t r = 0; r < c.height; ++r) {
      if (++pending == c.rowsPerBatch || r + 1u == c.height) {
        if ((staged + pending) * 320 > 65535) {
          written += staged;
          staged = 0;
        }
        staged += pending;
        pending = 0;
      }
      ASSERT_EQ(fake.storePositions[r], static_cast<int32_t>(written * 320)) << "depth " << c.depth << " row " << r;
    }
    EXPECT_EQ(PictureStoreSize(), static_cast<int32_t>(c.height) * 320) << "depth " << c.depth;
  }
}

TEST_F(PictureLoaderTest, StoreHoldsTheWholePictureAfterALoad) {
  struct Case {
    uint16_t width, height, depth;
    uint32_t delivered;
  };
  const Case cases[] = {
      {640, 480, 4, 480}, {101, 37, 8, 37}, {3, 200, 24, 200}, {1, 1, 1, 1},
      {640, 480, 4, 100},  // the decode ended early: pending rows and blank ones
      {50, 10, 1, 15},     // rows past the height are dropped
  };
  for (const Case& c : cases) {
    fake = FakePicture();
    fake.width = c.width;
    fake.height = c.height;
    fake.depth = c.depth;
    fake.rowsDelivered = c.delivered;
    ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
    int planeBytes = (c.width + 7) / 8;
    EXPECT_EQ(PictureStoreSize(), c.height * 4 * planeBytes) << c.width << "x" << c.height;
    EXPECT_EQ(StreamBuffer.geometry.width, c.width);
    EXPECT_EQ(StreamBuffer.geometry.height, c.height);
    EXPECT_EQ(StreamBuffer.geometry.highestColour, 15);
    EXPECT_EQ(StreamBuffer.geometry.planes, 4);
    for (uint32_t y = c.delivered; y < c.height; ++y) {
      std::vector<uint8_t> row = StoredRow(static_cast<int>(y), c.width);
      ASSERT_EQ(row, std::vector<uint8_t>(row.size(), 0)) << "missing row " << y;
    }
  }
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(PictureLoaderTest, StoredPixelsByClass) {
  // 4 bits with the default colours: each nibble keeps its index.
  fake.depth = 4;
  fake.width = 21;
  fake.height = 3;
  fake.rowsDelivered = 3;
  std::copy(DefaultPalette.begin(), DefaultPalette.end(), fake.palette.begin());
  ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
  for (int y = 0; y < 3; ++y) {
    std::vector<uint8_t> row = StoredRow(y, 21);
    for (int x = 0; x < 21; ++x) {
      int nibble = x % 2 == 0 ? RowByte(y, x / 2) >> 4 : RowByte(y, x / 2) & 15;
      ASSERT_EQ(PlanarPixel(row, 3, x), nibble) << x << "," << y;
    }
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PicturePalette[i], DefaultPalette[i]);

  // 1 bit: a set bit is white whatever the file's palette says.
  fake = FakePicture();
  fake.depth = 1;
  fake.width = 20;
  fake.height = 2;
  fake.rowsDelivered = 2;
  fake.palette[0] = {255, 255, 255};
  fake.palette[1] = {0, 0, 0};
  ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
  std::vector<uint8_t> row = StoredRow(1, 20);
  for (int x = 0; x < 20; ++x) ASSERT_EQ(PlanarPixel(row, 3, x), (RowByte(1, x / 8) >> (7 - x % 8) & 1) ? 15 : 0);
  EXPECT_EQ(PicturePalette[15], (RgbColour{255, 255, 255}));
  EXPECT_EQ(PicturePalette[0], (RgbColour{0, 0, 0}));

  // 24 bits: grey levels, placed on the screen around the reserved colours;
  // blue, green, red rows, or red, green, blue ones where the reader says so.
  for (const bool redFirst : {false, true}) {
    SCOPED_TRACE(redFirst ? "red first" : "blue first");
    fake = FakePicture();
    fake.depth = 24;
    fake.redFirst = redFirst;
    fake.width = 9;
    fake.height = 2;
    fake.rowsDelivered = 2;
    ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
    const int screenOfLevel[16] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 8, 9, 10, 14, 11, 12, 15};
    row = StoredRow(1, 9);
    for (int x = 0; x < 9; ++x) {
      const int red = RowByte(1, 3 * x + (redFirst ? 0 : 2)), blue = RowByte(1, 3 * x + (redFirst ? 2 : 0));
      const int level = (30 * red + 59 * RowByte(1, 3 * x + 1) + 11 * blue) / 1600;
      ASSERT_EQ(PlanarPixel(row, 2, x), screenOfLevel[level]) << x;
    }
    EXPECT_EQ(PicturePalette[14], (RgbColour{192, 192, 192}));
  }
}

// What a load leaves: the result, the picture's palette and every stored row.
struct LoadedPicture {
  int16_t result = 0;
  std::vector<RgbColour> palette;
  std::vector<std::vector<uint8_t>> rows;
  uint32_t memoryTaken = 0;

  bool operator==(const LoadedPicture&) const = default;
};

// An interlaced GIF loads as the same picture stored top to bottom does: the
// same result, palette and store, at every depth and at heights that are not
// multiples of 8, and it gives back all memory it took.
TEST_F(PictureLoaderTest, InterlacedGifLoadsAsItsPlainTwin) {
  const uint16_t width = 19;
  auto load = [&](const std::string& file, uint16_t height) {
    WriteHostFile(scratch.File("pic.gif"), file);
    LoadedPicture loaded;
    const uint32_t freeBefore = FreeMemory();
    loaded.result = LoadPicture("C:\\pic.gif", false);
    loaded.memoryTaken = freeBefore - FreeMemory();
    loaded.palette.assign(PicturePalette.begin(), PicturePalette.begin() + 16);
    for (int y = 0; y < height; ++y) loaded.rows.push_back(StoredRow(y, width));
    return loaded;
  };
  for (unsigned bits : {1u, 3u, 4u, 8u}) {
    for (uint16_t height : {1, 2, 3, 5, 7, 8, 9, 13, 30}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, height " + std::to_string(height));
      std::vector<uint8_t> pixels;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint8_t>((3 * x + 5 * y + x * y) % (1 << bits)));
      }
      const LoadedPicture plain = load(fixtures::SimpleGif(width, height, bits, pixels), height);
      ASSERT_EQ(plain.result, PictureOk);
      EXPECT_EQ(plain.memoryTaken, 0u);
      const LoadedPicture interlaced = load(
          fixtures::SimpleGif(width, height, bits, fixtures::InterlacedOrder(pixels, width, height),
                              fixtures::InterlacedFlag),
          height);
      EXPECT_TRUE(interlaced == plain);
    }
  }
}

// An interlaced image whose codes end after its first pass: its rows are in
// place, the others colour 0, as the rows after an early end of any picture.
TEST_F(PictureLoaderTest, RowsAnInterlacedGifLeavesOutAreColourZero) {
  const uint16_t width = 10, height = 13;
  std::vector<uint8_t> firstPass;  // rows 0 and 8
  for (int i = 0; i < 2 * width; ++i) firstPass.push_back(static_cast<uint8_t>(1 + i % 15));
  WriteHostFile(scratch.File("part.gif"),
                fixtures::SimpleGif(width, height, 4, firstPass, fixtures::InterlacedFlag));
  ASSERT_EQ(LoadPicture("C:\\part.gif", false), PictureOk);
  EXPECT_EQ(PictureStoreSize(), height * 4 * 2);
  for (int y = 0; y < height; ++y) {
    const std::vector<uint8_t> row = StoredRow(y, width);
    for (int x = 0; x < width; ++x) {
      const int expected = y == 0 || y == 8 ? ColourSlotMap()[firstPass[(y / 8) * width + x]] : 0;
      EXPECT_EQ(PlanarPixel(row, 2, x), expected) << "row " << y << " pixel " << x;
    }
  }
}

// A PCX cut short in its third row: result 0, the rows the file holds, and
// colour 0 below them, not the rows a buffer held before.
TEST_F(PictureLoaderTest, RowsPastTheEndOfACutPcxAreColourZero) {
  const uint16_t width = 16, height = 20;
  std::string file(128, '\0');
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;  // 8 bits in one plane, the header's 16 colours
  file[8] = static_cast<char>(width - 1);
  file[10] = static_cast<char>(height - 1);
  file[65] = 1;
  file[66] = static_cast<char>(width);
  for (int i = 0; i < 48; ++i) file[16 + i] = static_cast<char>(i * 5);
  // Two rows of value 3 and half of a third: eight literals.
  file += "\xd0\x03\xd0\x03" + std::string(8, '\x03');
  WriteHostFile(scratch.File("cut.pcx"), file);
  FillStoreWithMarker();
  ASSERT_EQ(LoadPicture("C:\\cut.pcx", false), PictureOk);
  EXPECT_EQ(DecodedPictureRows(), 3u);
  ASSERT_EQ(PictureStoreSize(), height * 4 * 2);
  const int three = ColourSlotMap()[ByteColourMap()[3]];
  const int zero = ColourSlotMap()[ByteColourMap()[0]];
  ASSERT_NE(three, 0);
  for (int y = 0; y < height; ++y) {
    const std::vector<uint8_t> row = StoredRow(y, width);
    for (int x = 0; x < width; ++x) {
      const int expected = y < 2 || (y == 2 && x < 8) ? three : y == 2 ? zero : 0;
      EXPECT_EQ(PlanarPixel(row, 2, x), expected) << "row " << y << " pixel " << x;
    }
  }
  // A whole file says it gave every row.
  WriteHostFile(scratch.File("whole.pcx"), file + std::string(8 + 17 * 16, '\x03'));
  ASSERT_EQ(LoadPicture("C:\\whole.pcx", false), PictureOk);
  EXPECT_EQ(DecodedPictureRows(), height);
}

TEST_F(PictureLoaderTest, FailuresBeforeTheConversionLeaveTheStoreAlone) {
  struct Case {
    const char* what;
    uint16_t depth;
    int16_t headerResult, analysisResult;
    uint16_t bufferSize;
    int16_t result;
  };
  const Case cases[] = {
      {"depth 0", 0, 0, 0, 32000, PictureBadStructure},
      {"depth 25", 25, 0, 0, 32000, PictureBadStructure},
      {"header", 8, 3, 0, 32000, 3},
      {"analysis pass", 8, 0, 2, 32000, 2},
      {"buffer too small for a batch", 8, 0, 0, 900, PictureNoMemory},
  };
  for (const Case& c : cases) {
    SetTransferBufferSize(c.bufferSize);
    FillStoreWithMarker();
    fake = FakePicture();
    fake.depth = c.depth;
    fake.headerResult = c.headerResult;
    fake.analysisResult = c.analysisResult;
    EXPECT_EQ(LoadPictureWith(FakeReader, "x", false), c.result) << c.what;
    EXPECT_EQ(PictureStoreSize(), 1000) << c.what;
    EXPECT_EQ(StreamBuffer.geometry.width, 1) << c.what;
  }
  // A failed conversion pass leaves the geometry of the previous picture.
  SetTransferBufferSize(32000);
  FillStoreWithMarker();
  fake = FakePicture();
  fake.depth = 4;
  fake.conversionResult = 3;
  EXPECT_EQ(LoadPictureWith(FakeReader, "x", false), 3);
  EXPECT_EQ(StreamBuffer.geometry.width, 1);
}

// A conversion pass that fails part way: the whole batches before the
// failure reach the store, with their pixels; the rows of the batch in
// progress do not.
TEST_F(PictureLoaderTest, AFailedConversionPassStoresItsWholeBatches) {
  const uint16_t depths[] = {4, 24};
  const uint32_t rowsPerBatch[] = {49, 13};  // 640 pixels, 32000-byte buffer
  for (int i = 0; i < 2; ++i) {
    FillStoreWithMarker();
    fake = FakePicture();
    fake.depth = depths[i];
    fake.rowsDelivered = 100;
    fake.conversionResult = 3;
    EXPECT_EQ(LoadPictureWith(FakeReader, "x", false), 3);
    const uint32_t wholeBatches = 100 / rowsPerBatch[i] * rowsPerBatch[i];
    EXPECT_EQ(PictureStoreSize(), static_cast<int32_t>(wholeBatches * 320)) << "depth " << depths[i];
    // The last stored row is the one the reader delivered there, not blank.
    EXPECT_NE(StoredRow(static_cast<int>(wholeBatches) - 1, 640), std::vector<uint8_t>(320, 0))
        << "depth " << depths[i];
  }
}

TEST_F(PictureLoaderTest, EveryHeaderReadStartsWithABlackPalette) {
  fake.depth = 4;
  fake.palette.fill(RgbColour{1, 2, 3});
  ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
  fake.headerReads = 0;
  ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0);
  EXPECT_EQ(fake.headerReads, 1);
  EXPECT_TRUE(fake.paletteZeroAtHeader);
}

TEST_F(PictureLoaderTest, NarrowPicturesFitTheBuffer) {
  // A batch of 1-pixel rows is limited by its planar output, not only by the
  // input share.
  for (uint16_t depth : {1, 4, 8, 24}) {
    fake = FakePicture();
    fake.depth = depth;
    fake.width = 1;
    fake.height = 5000;
    fake.rowsDelivered = 5000;
    ASSERT_EQ(LoadPictureWith(FakeReader, "x", false), 0) << depth;
    EXPECT_EQ(PictureStoreSize(), 5000 * 4) << depth;
  }
}

TEST_F(PictureLoaderTest, StartUpWithAPresentationFileFillsABlankPicture) {
  Graphics.largestX = 639;
  Graphics.largestY = 479;
  Graphics.colourCount = 16;
  TempDirectory = "C:\\";
  TempDrive = 3;
  WriteHostFile(scratch.File("prez1.mrq"), std::string(89, 'a'));
  PresentationPath = "C:\\prez1.mrq";
  StartPictureStore(156000);
  EXPECT_EQ(PictureName(), Utf8ToKamenicky("bez jména"));
  EXPECT_EQ(PictureStoreSize(), 153600);
  EXPECT_EQ(StreamBuffer.geometry.width, 640);
  EXPECT_EQ(StreamBuffer.geometry.height, 480);
  EXPECT_TRUE(HostFileExists(scratch.File("picture.tmp")));
  DisposePictureStore();
  PresentationPath.clear();
}

}  // namespace
