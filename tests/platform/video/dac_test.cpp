/*
 * Tests the 256 colour registers of the DAC, their contents after a mode set and their access
 * through the index and data ports. A port access selects a register once, then moves three
 * components at a time and steps on by itself. Values here are the stored six-bit components, not
 * the eight-bit levels shown on screen.
 */
#include "platform/video/dac.h"

#include <gtest/gtest.h>

#include "platform/video/video_bios.h"
#include "tests/platform/video_test_machine.h"

namespace {

class Dac : public testing::Test {
 protected:
  void SetUp() override {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  }
  void TearDown() override { StopVideoMachine(); }
};

void ExpectColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  const DacColour colour = GetDacColour(index);
  EXPECT_EQ(colour.red, red) << "register " << int(index);
  EXPECT_EQ(colour.green, green) << "register " << int(index);
  EXPECT_EQ(colour.blue, blue) << "register " << int(index);
}

// Bits 0 to 2 of the register number add 42 to blue, green and red, bits 3 to 5 add 21. Register
// 57 is 0x39, so blue is 42 + 21 = 63 and the others are 21.
TEST_F(Dac, ModeSetLoadsTheSixtyFourEgaColours) {
  struct Case {
    uint8_t index, red, green, blue;
  } cases[] = {
      {0, 0, 0, 0},    {1, 0, 0, 42},    {2, 0, 42, 0},    {4, 42, 0, 0},    {7, 42, 42, 42},
      {20, 42, 21, 0}, {56, 21, 21, 21}, {57, 21, 21, 63}, {62, 63, 63, 21}, {63, 63, 63, 63},
      {64, 0, 0, 0},   {255, 0, 0, 0},
  };
  for (const Case& c : cases) ExpectColour(c.index, c.red, c.green, c.blue);
}

TEST_F(Dac, PortsWriteThreeComponentsAndMoveToTheNextRegister) {
  VgaOutPort(PortDacWriteIndex, 254);
  for (uint8_t value : {1, 2, 3, 4, 5, 6, 0xFF, 0x40, 7}) VgaOutPort(PortDacData, value);
  ExpectColour(254, 1, 2, 3);
  ExpectColour(255, 4, 5, 6);
  ExpectColour(0, 0x3F, 0, 7);  // the index wraps; six bits a component
  // Port 0x3C7 sets the index for reading, which also moves on after three components: six reads
  // cover registers 254 and 255.
  VgaOutPort(0x3C7, 254);
  for (uint8_t expected : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(VgaInPort(PortDacData), expected);
}

TEST_F(Dac, AnUnfinishedTripleChangesNothing) {
  VgaOutPort(PortDacWriteIndex, 10);
  VgaOutPort(PortDacData, 9);
  VgaOutPort(PortDacData, 9);
  // Register 10 still has its mode-set colour, as the two bytes written take effect only with a
  // third.
  ExpectColour(10, 0, 42, 21);
  VgaOutPort(PortDacWriteIndex, 10);  // a new index starts the triple again
  for (uint8_t value : {1, 2, 3}) VgaOutPort(PortDacData, value);
  ExpectColour(10, 1, 2, 3);
}

}  // namespace
