/*
 * Checks how the emulated adapter's state becomes visible colour: plane bits give a colour number,
 * palette registers map it, and on the VGA the DAC supplies the final components. Each test starts
 * a machine for the adapter it needs and sets a mode with InitGraph. It then changes planes,
 * palette or DAC through the ports, memory writes or the BIOS, and looks at the result through
 * CurrentScreenColours, CaptureScreen or ScreenChanges. The machine is shared global state, so the
 * fixture stops it after every test.
 */
#include "platform/host/screen_image.h"

#include <gtest/gtest.h>

#include "platform/video/video_bios.h"
#include "tests/platform/video_test_machine.h"

namespace {

// There is no SetUp because the tests need different adapters. TearDown also runs after a failed
// ASSERT, so no machine is left for the next test.
class ScreenImage : public testing::Test {
 protected:
  void TearDown() override { StopVideoMachine(); }
};

// The sixteen standard colours of the EGA and VGA, 8 bits a component.
constexpr uint8_t StandardColours[16][3] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},   {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

void ExpectColour(const ScreenColours& colours, int value, uint8_t red, uint8_t green, uint8_t blue) {
  EXPECT_EQ(colours.rgb[value][0], red) << "colour " << value;
  EXPECT_EQ(colours.rgb[value][1], green) << "colour " << value;
  EXPECT_EQ(colours.rgb[value][2], blue) << "colour " << value;
}

// Components come in red, green, blue triples of six bits each. The register count is size / 3, so
// a trailing partial triple is not counted. The call gets a pointer into the local vector, which
// lives until VideoBios returns.
void LoadDac(uint8_t first, std::initializer_list<uint8_t> components) {
  std::vector<uint8_t> table(components);
  VideoRegisters regs;
  regs.ax = 0x1012;
  regs.bx = first;
  regs.cx = static_cast<uint16_t>(table.size() / 3);
  regs.esdx = table.data();
  VideoBios(regs);
}

TEST_F(ScreenImage, ModeSetShowsTheStandardColoursOnVgaAndEga) {
  struct Case {
    EmulatedAdapter adapter;
    GraphDriver driver;
  } cases[] = {{EmulatedAdapter::Vga, GraphDriver::Vga}, {EmulatedAdapter::Vga, GraphDriver::Ega},
               {EmulatedAdapter::Ega, GraphDriver::Ega}};
  for (const Case& c : cases) {
    StartVideoMachine(c.adapter);
    ASSERT_EQ(InitGraph(c.driver), GraphOk);
    const ScreenColours colours = CurrentScreenColours();
    for (int i = 0; i < 16; ++i) {
      ExpectColour(colours, i, StandardColours[i][0], StandardColours[i][1], StandardColours[i][2]);
    }
  }
}

// The expected levels are value * 255 / 63 rounded to nearest: 31 gives 125.48 and so 125, 32
// gives 129.52 and so 130. Truncating would yield 129 for 32, and a plain shift by two would yield
// only 252 for 63.
TEST_F(ScreenImage, DacValuesShowRoundedToEightBits) {
  StartVideoMachine(EmulatedAdapter::Vga);
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  // Colour 6 reaches DAC register 20 through its palette register.
  struct Case {
    uint8_t value, level;
  } cases[] = {{0, 0}, {1, 4}, {2, 8}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
  for (const Case& c : cases) {
    LoadDac(20, {c.value, 0, 63});
    ExpectColour(CurrentScreenColours(), 6, c.level, 0, 255);
  }
  ExpectColour(CurrentScreenColours(), 4, 170, 0, 0);  // register 4 kept its colour
}

TEST_F(ScreenImage, PaletteRegistersChooseTheDacRegister) {
  StartVideoMachine(EmulatedAdapter::Vga);
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  LoadDac(200, {63, 0, 0});
  // Reading the input status makes the next attribute write an index. 0x23 is then register 3 with
  // bit 0x20 set, and 0x3F is its data.
  VgaInPort(PortInputStatus);
  VgaOutPort(PortAttribute, 0x23);
  VgaOutPort(PortAttribute, 0x3F);  // colour 3 to register 63: white
  ExpectColour(CurrentScreenColours(), 3, 255, 255, 255);
}

TEST_F(ScreenImage, EgaColoursComeFromThePaletteRegistersAndNotTheDac) {
  StartVideoMachine(EmulatedAdapter::Ega);
  ASSERT_EQ(InitGraph(GraphDriver::Ega), GraphOk);
  // Loads DAC register 1 with full white. Colour 1 must still show as 0, 0, 170, since an EGA
  // takes no colour from the DAC.
  VgaOutPort(PortDacWriteIndex, 1);
  for (int i = 0; i < 3; ++i) VgaOutPort(PortDacData, 63);
  ExpectColour(CurrentScreenColours(), 1, 0, 0, 170);
  struct Case {
    // Bits 0 to 2 of a palette value add 170 to blue, green and red, bits 3 to 5 add 85 to the
    // same three. So 0x24 (bits 2 and 5) is red 170 + 85 = 255, and 0x14 (bits 2 and 4) is red 170
    // with green 85.
    uint8_t palette, red, green, blue;
  } cases[] = {{0x3F, 255, 255, 255}, {0x24, 255, 0, 0}, {0x04, 170, 0, 0}, {0x20, 85, 0, 0}, {0x12, 0, 255, 0},
               {0x09, 0, 0, 255}, {0x14, 170, 85, 0}};
  for (const Case& c : cases) {
    VgaInPort(PortInputStatus);
    VgaOutPort(PortAttribute, 0x21);
    VgaOutPort(PortAttribute, c.palette);
    ExpectColour(CurrentScreenColours(), 1, c.red, c.green, c.blue);
  }
}

TEST_F(ScreenImage, CaptureTurnsPlanesIntoRgbRows) {
  StartVideoMachine(EmulatedAdapter::Vga);
  ASSERT_EQ(InitGraph(GraphDriver::Ega), GraphOk);
  // A row is 80 bytes, so this is the last byte of row 349. Bit 0 is its rightmost pixel, x = 639,
  // and being set in planes 0 and 2 gives 1 + 4 = 5.
  StorePlanes(80 * 349 + 79, 0x01, 0x00, 0x01, 0x00);  // the last pixel: colour 5
  StorePlanes(0, 0x80, 0x80, 0x80, 0x80);              // the first: colour 15
  RgbFrame frame;
  ASSERT_TRUE(CaptureScreen(&frame));
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 350);
  ASSERT_EQ(frame.pixels.size(), 640u * 350 * 3);
  auto pixel = [&](int x, int y, int component) {
    return frame.pixels[(static_cast<size_t>(y) * 640 + x) * 3 + component];
  };
  EXPECT_EQ(pixel(0, 0, 0), 255);
  EXPECT_EQ(pixel(1, 0, 0), 0);
  EXPECT_EQ(pixel(639, 349, 0), 170);
  EXPECT_EQ(pixel(639, 349, 1), 0);
  EXPECT_EQ(pixel(639, 349, 2), 170);
  EXPECT_EQ(pixel(638, 349, 2), 0);
  // Without a graphics mode there is no picture to capture, and the call reports that by returning
  // false.
  CloseGraph();
  EXPECT_FALSE(CaptureScreen(&frame));
}

TEST_F(ScreenImage, ChangesCountWritesToPlanesPaletteAndDacButNotReads) {
  StartVideoMachine(EmulatedAdapter::Vga);
  ASSERT_EQ(InitGraph(GraphDriver::Vga), GraphOk);
  uint32_t before = ScreenChanges();
  VgaReadMemory(5);
  GetPixel(3, 3);
  VgaInPort(PortInputStatus);
  EXPECT_EQ(ScreenChanges(), before);
  // Moves the baseline forward on each call, so every check covers just the writes since the one
  // before it.
  auto changed = [&before] {
    const bool result = ScreenChanges() != before;
    before = ScreenChanges();
    return result;
  };
  VgaWriteMemory(5, 1);
  EXPECT_TRUE(changed());
  LoadDac(3, {1, 2, 3});
  EXPECT_TRUE(changed());
  VgaOutPort(PortAttribute, 0x21);
  VgaOutPort(PortAttribute, 0x05);
  EXPECT_TRUE(changed());
}

}  // namespace
