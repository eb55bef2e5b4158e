#include "player/display/picture_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/devices/bios_keyboard.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/memory_arena.h"
#include "platform/graphics/graphics.h"
#include "platform/video/video_memory.h"
#include "player/core/player_reset.h"
#include "player/display/drawing.h"
#include "player/display/picture_store.h"
#include "tests/test_support.h"

namespace {

constexpr int PictureWidth = 640, PictureHeight = 480;
constexpr int PlaneBytes = PictureWidth / 8, RowBytes = 4 * PlaneBytes;
constexpr uint8_t BackgroundColour = 5;  // planes 0 and 2 set

// Byte k of plane section p of stored row y: every row, plane and column differs.
uint8_t PictureByte(int y, int p, int k) { return static_cast<uint8_t>(y * 13 + p * 59 + k * 7 + y / 19); }

uint8_t StoreByte(int32_t position) {
  return PictureByte(position / RowBytes, position % RowBytes / PlaneBytes, position % PlaneBytes);
}

uint8_t BackgroundByte(int p) { return (BackgroundColour >> p & 1) ? 0xFF : 0x00; }

uint8_t ScreenByte(int p, int column, int y) { return VideoPlane(p)[y * 80 + column]; }

// A 640 x 480 picture in the store (all in memory), the screen filled with a
// library bar in the background colour.
class PictureOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MutableMachine().drives = {{'C', scratch.path()}};
    MutableMachine().video = VideoOutput::Headless;
    MutableMachine().adapter = EmulatedAdapter::Vga;
    StartDosFiles();
    StartMemory(600000);
    StartBiosKeyboard();
    ResetPlayer();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
    OpenStreamBuffer(32000);
    OpenPictureStore("C:\\picture.tmp", 156000);
    StorePicture(PictureWidth, PictureHeight);
    SetFillStyle(SolidFill, BackgroundColour);
    Bar(0, 0, 639, 479);
  }

  void TearDown() override {
    SetDosFault(DosFault::None);
    DisposePictureStore();
    FreeStreamBuffer();
    CloseGraph();
    TakeIoError();
    MutableMachine().drives = {{'C', "/"}};
    StartDosFiles();
  }

  static void StorePicture(int width, int height) {
    RewritePictureStore();
    std::vector<uint8_t> row(RowBytes);
    for (int y = 0; y < height; ++y) {
      for (int i = 0; i < RowBytes; ++i) row[i] = StoreByte(y * RowBytes + i);
      WritePictureStore(row.data(), RowBytes);
    }
    EndPictureStoreAccess();
    StreamBuffer.geometry = PictureGeometry{static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0, 15, 4};
  }

  // Screen row y is the background in every plane.
  static bool RowUntouched(int y) {
    for (int p = 0; p < 4; ++p) {
      for (int c = 0; c < 80; ++c) {
        if (ScreenByte(p, c, y) != BackgroundByte(p)) return false;
      }
    }
    return true;
  }

  ScratchFolder scratch;
};

TEST_F(PictureOutputTest, CopiesWholeBytesFromTheLeftAndCutsTheRightEdgeToThePixel) {
  struct Case {
    int16_t sx, sy, x1, y1, x2, y2;
    int firstColumn, lastColumn;  // screen bytes written
    int firstPictureByte;         // picture byte copied to firstColumn
    uint8_t lastMask;             // pixels of the last byte taken from the picture
  };
  const Case cases[] = {
      {0, 10, 80, 110, 399, 110, 10, 49, 0, 0xFF},   // bytes 0..39 of row 10 to bytes 10..49 of row 110
      {0, 20, 0, 200, 83, 203, 0, 10, 0, 0xF0},      // x2 mod 8 = 3: 4 rightmost screen pixels kept
      {80, 30, 83, 300, 159, 301, 10, 19, 10, 0xFF}, // x1 = 83 starts at byte 10: pixels 80..82 too
      {8, 0, 320, 0, 320, 0, 40, 40, 1, 0x80},       // one pixel wide
      {0, 479, 0, 479, 639, 479, 0, 79, 0, 0xFF},    // the last row, the whole width
  };
  for (const Case& c : cases) {
    SetFillStyle(SolidFill, BackgroundColour);
    Bar(0, 0, 639, 479);
    ASSERT_EQ(DrawPictureRect(c.sx, c.sy, c.x1, c.y1, c.x2, c.y2), 0);
    SCOPED_TRACE(::testing::Message() << "case at screen (" << c.x1 << ", " << c.y1 << ")");
    for (int y = c.y1; y <= c.y2; ++y) {
      int pictureRow = c.sy + (y - c.y1);
      for (int p = 0; p < 4; ++p) {
        for (int col = c.firstColumn; col <= c.lastColumn; ++col) {
          uint8_t picture = PictureByte(pictureRow, p, c.firstPictureByte + col - c.firstColumn);
          uint8_t mask = col == c.lastColumn ? c.lastMask : 0xFF;
          uint8_t expected = static_cast<uint8_t>((picture & mask) | (BackgroundByte(p) & ~mask));
          ASSERT_EQ(ScreenByte(p, col, y), expected) << "plane " << p << " byte " << col << " row " << y;
        }
        if (c.firstColumn > 0) {
          EXPECT_EQ(ScreenByte(p, c.firstColumn - 1, y), BackgroundByte(p));
        }
        if (c.lastColumn < 79) {
          EXPECT_EQ(ScreenByte(p, c.lastColumn + 1, y), BackgroundByte(p));
        }
      }
    }
    if (c.y1 > 0) {
      EXPECT_TRUE(RowUntouched(c.y1 - 1));
    }
    if (c.y2 < 479) {
      EXPECT_TRUE(RowUntouched(c.y2 + 1));
    }
  }
}

TEST_F(PictureOutputTest, FullScreenCopyReadsFiveChunksThroughTheStreamBuffer) {
  ASSERT_EQ(StreamBuffer.size, 32000);
  ASSERT_EQ(DrawPictureRect(0, 0, 0, 0, 639, 479), 0);
  for (int y = 0; y < 480; ++y) {
    for (int p = 0; p < 4; ++p) {
      for (int col = 0; col < 80; ++col) ASSERT_EQ(ScreenByte(p, col, y), PictureByte(y, p, col)) << y;
    }
  }
  // Chunks of 100 rows: four of 32000 bytes, then the 25600 bytes left, which
  // leave the end of the fourth chunk in the buffer.
  for (int32_t i = 0; i < 32000; ++i) {
    int32_t position = i < 25600 ? 128000 + i : 96000 + i;
    ASSERT_EQ(StreamBuffer.buffer[i], StoreByte(position)) << i;
  }
  EXPECT_EQ(PictureStorePosition(), 153600);
  // The registers are back to their defaults: a library bar reaches all planes.
  SetFillStyle(SolidFill, 15);
  Bar(0, 0, 7, 0);
  EXPECT_EQ(GetPixel(3, 0), 15);
}

TEST_F(PictureOutputTest, KeepsOnlyTheKeysThatEndOrAdvanceTheShow) {
  struct Case {
    uint16_t key;  // scan code << 8 | character
    bool stays;
  };
  const Case cases[] = {
      {0x011B, true},   // Esc
      {0x3920, true},   // Space
      {0x1C0D, true},   // Enter
      {0x1E61, false},  // a
      {0x3B00, false},  // F1
  };
  for (const Case& c : cases) {
    ClearBiosKeyboard();
    ASSERT_TRUE(StoreBiosKey(c.key));
    ASSERT_EQ(DrawPictureRect(0, 0, 0, 0, 639, 9), 0);
    uint16_t waiting = 0;
    EXPECT_EQ(BiosKeyWaiting(&waiting), c.stays) << std::hex << c.key;
    if (c.stays) {
      EXPECT_EQ(waiting, c.key);
    }
  }
  ClearBiosKeyboard();
}

TEST_F(PictureOutputTest, APendingIoErrorIsReturnedOnceWithoutDrawing) {
  // A write past the capacity goes to the overflow file, which fails.
  SeekPictureStore(156000);
  SetDosFault(DosFault::WriteFails);
  uint8_t byte = 0;
  WritePictureStore(&byte, 1);
  EndPictureStoreAccess();
  SetDosFault(DosFault::None);
  uint16_t pending = PendingIoError();
  ASSERT_NE(pending, 0);

  EXPECT_EQ(DrawPictureRect(0, 0, 0, 0, 639, 479), pending);
  EXPECT_EQ(PendingIoError(), 0);
  for (int y = 0; y < 480; y += 60) EXPECT_TRUE(RowUntouched(y)) << y;

  EXPECT_EQ(DrawPictureRect(0, 0, 0, 0, 639, 479), 0);
  EXPECT_EQ(ScreenByte(2, 40, 240), PictureByte(240, 2, 40));
}

TEST_F(PictureOutputTest, AreasThatCannotComeFromTheStoredRowsDrawNothing) {
  struct Case {
    const char* what;
    int16_t width;       // of the stored picture's geometry
    uint16_t bufferSize;
    int16_t sx, sy, x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"stream buffer shorter than a row", 640, 300, 0, 0, 0, 100, 639, 110},
      {"negative source x", 640, 32000, -8, 0, 0, 100, 639, 110},
      {"negative source y", 640, 32000, 0, -1, 0, 100, 639, 110},
      {"right edge left of the left edge", 640, 32000, 0, 0, 400, 100, 300, 110},
      {"negative screen x", 640, 32000, 0, 0, -16, 100, 100, 110},
      {"wider than the picture", 320, 32000, 0, 0, 0, 100, 639, 110},
      {"no picture", 0, 32000, 0, 0, 0, 100, 639, 110},
  };
  for (const Case& c : cases) {
    StreamBuffer.geometry.width = c.width;
    SetTransferBufferSize(c.bufferSize);
    EXPECT_EQ(DrawPictureRect(c.sx, c.sy, c.x1, c.y1, c.x2, c.y2), 0) << c.what;
    for (int y = 100; y <= 110; ++y) EXPECT_TRUE(RowUntouched(y)) << c.what << " row " << y;
  }
}

}  // namespace
