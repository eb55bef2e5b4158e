/*
 * Tests the route from a four-bit colour to a DAC index: the plane enable masks the colour, a
 * palette register translates it, and colour select may replace the upper bits. Registers are
 * written through one port that takes index and data in turn, so the state of that flip-flop
 * matters to every write. Each test begins from a fresh VGA mode set, whose defaults the expected
 * values build on.
 */
#include "platform/video/attribute_controller.h"

#include <gtest/gtest.h>

#include "tests/platform/video_test_machine.h"

namespace {

class AttributeController : public testing::Test {
 protected:
  void SetUp() override {
    StartVideoMachine();
    ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  }
  void TearDown() override { StopVideoMachine(); }
};

// The status read comes first so that the index is taken as an index, whatever state earlier
// writes left the port in.
void WriteAttribute(uint8_t index, uint8_t value) {
  VgaInPort(PortInputStatus);
  VgaOutPort(PortAttribute, static_cast<uint8_t>(index | 0x20));
  VgaOutPort(PortAttribute, value);
}

TEST_F(AttributeController, ModeSetLoadsTheEgaDefaultPalette) {
  const uint8_t expected[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (uint8_t i = 0; i < 16; ++i) {
    EXPECT_EQ(AttributePaletteValue(i), expected[i]) << "colour " << int(i);
    EXPECT_EQ(AttributeDacIndex(i), expected[i]) << "colour " << int(i);
  }
}

TEST_F(AttributeController, WritesAlternateBetweenIndexAndData) {
  WriteAttribute(3, 0x2A);
  EXPECT_EQ(AttributePaletteValue(3), 0x2A);
  VgaOutPort(PortAttribute, 0x24);  // after a data write: the next index
  VgaOutPort(PortAttribute, 0x07);
  EXPECT_EQ(AttributePaletteValue(4), 0x07);
  // The index reads back with its 0x20 bit, while port 0x3C1 gives the data of the selected
  // register.
  EXPECT_EQ(VgaInPort(PortAttribute), 0x24);
  EXPECT_EQ(VgaInPort(0x3C1), 0x07);
  WriteAttribute(5, 0xFF);
  EXPECT_EQ(AttributePaletteValue(5), 0x3F);  // six bits reach the DAC
}

TEST_F(AttributeController, PlaneEnableAndColourSelectShapeTheDacIndex) {
  // The mask applies before the palette lookup: 15 & 3 selects register 3, and 6 & 3 selects
  // register 2.
  WriteAttribute(AttributeColourPlaneEnable, 0x03);  // planes 2 and 3 off
  EXPECT_EQ(AttributeDacIndex(15), 3);
  EXPECT_EQ(AttributeDacIndex(6), 2);
  WriteAttribute(AttributeColourPlaneEnable, 0x0F);
  WriteAttribute(AttributeColourSelect, 0x0C);  // bits 7 and 6 of the DAC index
  EXPECT_EQ(AttributeDacIndex(6), 0xC0 | 20);
  // With bit 7 of mode control set, the palette gives only its low four bits: 20 is 0x14 and
  // leaves 4. Colour select 0x0E supplies 0xE0 above it, for 0xE4 in all.
  WriteAttribute(AttributeModeControl, 0x81);  // bits 5 and 4 from colour select too
  WriteAttribute(AttributeColourSelect, 0x0E);
  EXPECT_EQ(AttributeDacIndex(6), 0xC0 | 0x20 | 4);
}

}  // namespace
