/*
 * Exercises the video BIOS calls by filling a VideoRegisters block, passing it to VideoBios and
 * looking at the registers or the machine state afterwards. The calls covered are the adapter
 * queries, the block load of DAC registers and the mode set. What a call does depends on the
 * adapter given to StartVideoMachine, so the tests choose it themselves and restart the machine to
 * change it.
 */
#include "platform/video/video_bios.h"

#include <gtest/gtest.h>

#include "platform/video/attribute_controller.h"
#include "platform/video/dac.h"
#include "tests/platform/video_test_machine.h"

namespace {

class VideoBiosTest : public testing::Test {
 protected:
  void TearDown() override { StopVideoMachine(); }
};

// A query the adapter lacks is recognised by its registers: BL stays 0x10 for the EGA information,
// and AL does not become 0x1A for the display combination.
TEST_F(VideoBiosTest, AdapterQueriesAnswerAsTheConfiguredAdapter) {
  struct Case {
    EmulatedAdapter adapter;
    bool egaInfo, displayCombination;
  } cases[] = {
      {EmulatedAdapter::Vga, true, true},
      {EmulatedAdapter::Ega, true, false},
      {EmulatedAdapter::Cga, false, false},
      {EmulatedAdapter::None, false, false},
  };
  for (const Case& c : cases) {
    StartVideoMachine(c.adapter);
    VideoRegisters info;
    info.ax = 0x1200;
    // BH starts as 0xFF so that the expected 0x0003 also proves it was overwritten.
    info.bx = 0xFF10;
    VideoBios(info);
    EXPECT_EQ((info.bx & 0xFF) != 0x10, c.egaInfo) << static_cast<int>(c.adapter);
    if (c.egaInfo) {
      EXPECT_EQ(info.bx, 0x0003);  // colour, 256 KiB
    }

    VideoRegisters combination;
    combination.ax = 0x1A00;
    VideoBios(combination);
    EXPECT_EQ((combination.ax & 0xFF) == 0x1A, c.displayCombination) << static_cast<int>(c.adapter);
    if (c.displayCombination) {
      // Display combination code 8 stands for a VGA with a colour display.
      EXPECT_EQ(combination.bx & 0xFF, 0x08);
    }
  }
}

TEST_F(VideoBiosTest, BlockLoadSetsDacRegistersFromTheTable) {
  StartVideoMachine(EmulatedAdapter::Vga);
  const uint8_t table[3 * 3] = {1, 2, 3, 63, 0, 63, 0xFF, 0x40, 0x3F};
  VideoRegisters regs;
  regs.ax = 0x1012;
  regs.bx = 20;
  // CX counts registers, not bytes: three registers use all nine table bytes. Of the last triple
  // only six bits a component are kept, so 0xFF becomes 0x3F and 0x40 becomes 0.
  regs.cx = 3;
  regs.esdx = table;
  VideoBios(regs);
  const DacColour twenty = GetDacColour(20), twentyOne = GetDacColour(21), twentyTwo = GetDacColour(22);
  EXPECT_EQ(twenty.red, 1);
  EXPECT_EQ(twenty.blue, 3);
  EXPECT_EQ(twentyOne.red, 63);
  EXPECT_EQ(twentyOne.green, 0);
  EXPECT_EQ(twentyTwo.red, 0x3F);
  EXPECT_EQ(twentyTwo.green, 0x00);
  EXPECT_EQ(GetDacColour(23).red, EgaPaletteColour(23).red);  // beyond the count: the mode's default
}

TEST_F(VideoBiosTest, BlockLoadWrapsAtTheLastRegisterAndIsNotThereOnAnEga) {
  StartVideoMachine(EmulatedAdapter::Vga);
  const uint8_t table[2 * 3] = {10, 11, 12, 13, 14, 15};
  VideoRegisters regs;
  regs.ax = 0x1012;
  regs.bx = 255;
  regs.cx = 2;
  regs.esdx = table;
  VideoBios(regs);
  EXPECT_EQ(GetDacColour(255).red, 10);
  EXPECT_EQ(GetDacColour(0).red, 13);

  StartVideoMachine(EmulatedAdapter::Ega);
  // The block still asks for two registers, so 5 and 6 are the ones a load would have changed.
  // Their default red differs from the table's 10 and 13.
  regs.bx = 5;
  VideoBios(regs);
  EXPECT_EQ(GetDacColour(5).red, EgaPaletteColour(5).red);
  EXPECT_EQ(GetDacColour(6).red, EgaPaletteColour(6).red);
}

TEST_F(VideoBiosTest, ModeSetClearsThePlanesAndResetsTheRegisters) {
  StartVideoMachine(EmulatedAdapter::Vga);
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  // From here to the palette write, everything the mode set must restore is given a value other
  // than its default, so a reset that was left out would show.
  StorePlanes(1234, 1, 2, 3, 4);
  SetGc(GcMode, 0x0A);
  SetGc(GcBitMask, 0x00);
  SetMapMask(0x01);
  VgaInPort(PortInputStatus);
  VgaOutPort(PortAttribute, 0x26);
  VgaOutPort(PortAttribute, 0x00);
  VideoRegisters regs;
  // The mode number fits in AL, which leaves AH zero, the function number of a mode set.
  regs.ax = VideoModeEga16;
  VideoBios(regs);
  EXPECT_EQ(CurrentVideoMode(), VideoModeEga16);
  int width = 0, height = 0;
  ASSERT_TRUE(GraphicsScreenSize(&width, &height));
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 350);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(PlaneByte(p, 1234), 0);
  VgaOutPort(PortGraphicsIndex, GcMode);
  EXPECT_EQ(VgaInPort(PortGraphicsData), 0x00);
  VgaOutPort(PortGraphicsIndex, GcBitMask);
  EXPECT_EQ(VgaInPort(PortGraphicsData), 0xFF);
  EXPECT_EQ(SequencerMapMask(), 0x0F);
  // Palette register 6 was set to 0 above, and 20 is its default.
  EXPECT_EQ(AttributePaletteValue(6), 20);
}

// A mode the adapter cannot show ends in text mode, as with the VGA mode on an EGA. The restart
// for each case keeps the mode of the previous one from carrying over.
TEST_F(VideoBiosTest, GraphicsModesNeedTheirAdapter) {
  struct Case {
    EmulatedAdapter adapter;
    uint8_t mode, result;
  } cases[] = {
      {EmulatedAdapter::Vga, VideoModeVga16, VideoModeVga16}, {EmulatedAdapter::Vga, VideoModeEga16, VideoModeEga16},
      {EmulatedAdapter::Ega, VideoModeVga16, VideoModeText},  {EmulatedAdapter::Ega, VideoModeEga16, VideoModeEga16},
      {EmulatedAdapter::Cga, VideoModeEga16, VideoModeText},  {EmulatedAdapter::None, VideoModeVga16, VideoModeText},
  };
  for (const Case& c : cases) {
    StartVideoMachine(c.adapter);
    VideoRegisters regs;
    regs.ax = c.mode;
    VideoBios(regs);
    EXPECT_EQ(CurrentVideoMode(), c.result) << static_cast<int>(c.adapter) << " mode " << int(c.mode);
  }
}

}  // namespace
