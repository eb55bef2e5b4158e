#include "platform/video/graphics_controller.h"

#include <gtest/gtest.h>

#include "tests/platform/video_test_machine.h"

namespace {

class GraphicsController : public testing::Test {
 protected:
  void SetUp() override {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  }
  void TearDown() override { StopVideoMachine(); }

  static void ExpectPlanes(uint16_t offset, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    EXPECT_EQ(PlaneByte(0, offset), p0);
    EXPECT_EQ(PlaneByte(1, offset), p1);
    EXPECT_EQ(PlaneByte(2, offset), p2);
    EXPECT_EQ(PlaneByte(3, offset), p3);
  }
};

// Plane bytes of eight pixels of the given colours, leftmost first.
void StorePixels(uint16_t offset, const int (&colours)[8]) {
  uint8_t planes[4] = {};
  for (int i = 0; i < 8; ++i)
    for (int p = 0; p < 4; ++p)
      if ((colours[i] >> p) & 1) planes[p] |= static_cast<uint8_t>(0x80 >> i);
  StorePlanes(offset, planes[0], planes[1], planes[2], planes[3]);
}

TEST_F(GraphicsController, RegistersReadBackThroughThePorts) {
  SetGc(GcColourCompare, 0x0A);
  SetGc(GcBitMask, 0x3C);
  VgaOutPort(PortGraphicsIndex, GcColourCompare);
  EXPECT_EQ(VgaInPort(PortGraphicsData), 0x0A);
  VgaOutPort(PortGraphicsIndex, GcBitMask);
  EXPECT_EQ(VgaInPort(PortGraphicsIndex), GcBitMask);
  EXPECT_EQ(VgaInPort(PortGraphicsData), 0x3C);
  SetMapMask(0x05);
  EXPECT_EQ(VgaInPort(PortSequencerData), 0x05);
  EXPECT_EQ(SequencerMapMask(), 0x05);
}

TEST_F(GraphicsController, WriteModeZeroKeepsMaskedBitsFromTheLatchesInTheMappedPlanes) {
  StorePlanes(100, 0x0F, 0xF0, 0x33, 0xCC);
  VgaReadMemory(100);
  SetMapMask(0x05);
  SetGc(GcBitMask, 0xF0);
  VgaWriteMemory(100, 0xAA);
  ExpectPlanes(100, 0xAF, 0xF0, 0xA3, 0xCC);
}

TEST_F(GraphicsController, DataRotateAndFunctionCombineWithTheLatch) {
  struct Case {
    uint8_t rotate, cpu, latch, expected;
  } cases[] = {
      {0x00, 0xA5, 0x0F, 0xA5},  // replace
      {0x08, 0xA5, 0x0F, 0x05},  // AND
      {0x10, 0xA5, 0x0F, 0xAF},  // OR
      {0x18, 0xA5, 0x0F, 0xAA},  // XOR
      {0x03, 0xA5, 0x0F, 0xB4},  // rotated right by 3, replace
      {0x19, 0x01, 0x0F, 0x8F},  // rotated right by 1, XOR
  };
  for (const Case& c : cases) {
    StorePlanes(200, c.latch, 0, 0, 0);
    VgaReadMemory(200);
    SetMapMask(0x01);
    SetGc(GcDataRotate, c.rotate);
    VgaWriteMemory(200, c.cpu);
    SetGc(GcDataRotate, 0);
    EXPECT_EQ(PlaneByte(0, 200), c.expected) << "rotate register " << int(c.rotate);
  }
}

TEST_F(GraphicsController, EnabledSetResetReplacesTheDataOfItsPlanes) {
  SetGc(GcEnableSetReset, 0x03);
  SetGc(GcSetReset, 0x01);
  VgaWriteMemory(300, 0x5A);
  ExpectPlanes(300, 0xFF, 0x00, 0x5A, 0x5A);
}

TEST_F(GraphicsController, WriteModeTwoWritesTheColourThroughTheBitMask) {
  StorePlanes(400, 0x81, 0x00, 0xFF, 0x00);
  SetGc(GcMode, 0x02);
  SetGc(GcBitMask, 0x3C);
  VgaReadMemory(400);
  VgaWriteMemory(400, 0x0A);
  ExpectPlanes(400, 0x81, 0x3C, 0xC3, 0x3C);

  // With XOR the same write twice gives back what was there.
  SetGc(GcDataRotate, 0x18);
  for (int i = 0; i < 2; ++i) {
    VgaReadMemory(400);
    VgaWriteMemory(400, 0x0F);
    if (i == 0) ExpectPlanes(400, 0xBD, 0x00, 0xFF, 0x00);
  }
  ExpectPlanes(400, 0x81, 0x3C, 0xC3, 0x3C);
}

TEST_F(GraphicsController, WriteModeThreeMasksWithTheRotatedDataAndWritesSetReset) {
  StorePlanes(450, 0xFF, 0xFF, 0xFF, 0xFF);
  SetGc(GcMode, 0x03);
  SetGc(GcSetReset, 0x06);
  VgaReadMemory(450);
  VgaWriteMemory(450, 0xF0);
  ExpectPlanes(450, 0x0F, 0xFF, 0xFF, 0x0F);
}

TEST_F(GraphicsController, ReadModeZeroAnswersTheSelectedMap) {
  StorePlanes(500, 0x11, 0x22, 0x44, 0x88);
  const uint8_t expected[4] = {0x11, 0x22, 0x44, 0x88};
  for (int p = 0; p < 4; ++p) {
    SetGc(GcReadMapSelect, static_cast<uint8_t>(p));
    EXPECT_EQ(VgaReadMemory(500), expected[p]) << "plane " << p;
  }
}

// The last byte of a picture row: each plane's screen byte is read through
// the read map and merged with the row's byte under the right-edge mask.
TEST_F(GraphicsController, ReadModifyWriteOfALastBytePlaneByPlane) {
  StorePlanes(600, 0x11, 0x22, 0x44, 0x88);
  const uint8_t rightMask = 0xE0, row = 0xF0;
  for (int p = 0; p < 4; ++p) {
    SetGc(GcReadMapSelect, static_cast<uint8_t>(p));
    SetMapMask(static_cast<uint8_t>(1 << p));
    const uint8_t screen = VgaReadMemory(600);
    VgaWriteMemory(600, static_cast<uint8_t>((row & rightMask) | (screen & ~rightMask)));
  }
  ExpectPlanes(600, 0xF1, 0xE2, 0xE4, 0xE8);
}

TEST_F(GraphicsController, ReadModeOneComparesColoursInThePlanesThatCount) {
  StorePixels(700, {5, 3, 5, 0, 15, 5, 7, 5});
  struct Case {
    uint8_t compare, dontCare, expected;
  } cases[] = {
      {5, 0x0F, 0xA5},   // exactly colour 5
      {1, 0x01, 0xEF},   // odd colours
      {0, 0x0F, 0x10},   // colour 0
      {9, 0x00, 0xFF},   // no plane counts: every pixel matches
      {13, 0x07, 0xA5},  // 13 and 5 agree in planes 0 to 2
  };
  SetGc(GcMode, 0x08);
  for (const Case& c : cases) {
    SetGc(GcColourCompare, c.compare);
    SetGc(GcColourDontCare, c.dontCare);
    EXPECT_EQ(VgaReadMemory(700), c.expected) << "compare " << int(c.compare) << " don't care " << int(c.dontCare);
  }
}

// Recolouring: the compare result read in mode 1 becomes the bit mask of a
// set/reset write, so only the pixels of the one colour change.
TEST_F(GraphicsController, CompareResultAsBitMaskRecoloursOneColour) {
  StorePixels(800, {5, 3, 5, 0, 15, 5, 7, 5});
  SetGc(GcMode, 0x08);
  SetGc(GcColourDontCare, 0x0F);
  SetGc(GcColourCompare, 5);
  SetGc(GcEnableSetReset, 0x0F);
  SetGc(GcSetReset, 9);
  SetGc(GcBitMask, VgaReadMemory(800));
  VgaWriteMemory(800, 0xFF);
  const int expected[8] = {9, 3, 9, 0, 15, 9, 7, 9};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(PlanePixel(800 % 80 * 8 + i, 800 / 80), expected[i]) << "pixel " << i;
}

// Scrolling copies bytes of all four planes with one read and one write:
// write mode 1 puts the latches back, whatever the CPU byte and bit mask.
TEST_F(GraphicsController, WriteModeOneCopiesTheLatchesOfTheLastRead) {
  StorePlanes(80 * 116 + 5, 0x12, 0x34, 0x56, 0x78);
  StorePlanes(80 * 100 + 5, 0xAA, 0xBB, 0xCC, 0xDD);
  SetGc(GcMode, 0x01);
  SetGc(GcBitMask, 0x0F);
  VgaReadMemory(80 * 116 + 5);
  VgaWriteMemory(80 * 100 + 5, 0x00);
  VgaWriteMemory(80 * 101 + 5, 0xFF);
  ExpectPlanes(80 * 100 + 5, 0x12, 0x34, 0x56, 0x78);
  ExpectPlanes(80 * 101 + 5, 0x12, 0x34, 0x56, 0x78);
  VgaReadMemory(80 * 100 + 5 + 1);  // every read loads the latches anew
  VgaWriteMemory(80 * 102 + 5, 0x00);
  ExpectPlanes(80 * 102 + 5, 0x00, 0x00, 0x00, 0x00);
}

}  // namespace
