/*
 * Exercises the drawing wrappers on an emulated video adapter and compares three views of each
 * result: the pixels or DAC registers, the graphics library's own settings, and the mirrors kept
 * in the shared Graphics record. Most tests use a fixture that enters VGA graphics before the body
 * and leaves it afterwards; the last three run without it and set up what they need themselves.
 * The machine configuration, the clock and Graphics are global, so settings a test changes outlive
 * it unless it, its teardown or the next setup puts them back.
 */
#include "player/display/drawing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/machine_config.h"
#include "platform/graphics/graphics.h"
#include "platform/video/dac.h"
#include "platform/video/input_status.h"
#include "platform/video/vga_ports.h"
#include "player/base/directories.h"
#include "player/core/player_reset.h"
#include "player/display/picture_store.h"
#include "player/display/rect.h"
#include "tests/test_support.h"

namespace {

// VGA graphics mode on a headless display with the virtual clock.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The adapter is set for every test because some switch it to EGA or none. All machine
    // settings come before the calls that use them: the clock kind before StartClock, the adapter
    // before DetectAdapter.
    MutableMachine().video = VideoOutput::Headless;
    MutableMachine().adapter = EmulatedAdapter::Vga;
    MutableMachine().clock = ClockKind::Virtual;
    StartClock();
    ResetPlayer();
    ASSERT_EQ(EnterGraphics(DetectAdapter()), GraphOk);
  }

  void TearDown() override {
    // Graphics is left while the virtual clock still runs; only then is the real clock chosen, and
    // StartClock is called again to put the choice into effect.
    LeaveGraphics();
    MutableMachine().clock = ClockKind::Real;
    StartClock();
  }
};

TEST_F(DrawingTest, EnteringGraphicsReadsTheLargestCoordinates) {
  EXPECT_EQ(Graphics.largestX, 639);
  EXPECT_EQ(Graphics.largestY, 479);
  // The adapter is detected on entry, so graphics has to be left and entered again for the EGA's
  // 350 lines to replace the VGA's 480.
  LeaveGraphics();
  MutableMachine().adapter = EmulatedAdapter::Ega;
  ASSERT_EQ(EnterGraphics(DetectAdapter()), GraphOk);
  EXPECT_EQ(Graphics.largestX, 639);
  EXPECT_EQ(Graphics.largestY, 349);
}

TEST_F(DrawingTest, PaletteGoesThroughThePaletteRegisterValuesToTheDac) {
  Palette palette{};
  for (int i = 0; i < 16; ++i) {
    // Each component is different, so swapped channels or colours would show. The DAC holds 6 bits
    // per component, hence the division by 4 below: colour 15 has red 243, which becomes 60.
    palette[i] = RgbColour{static_cast<uint8_t>(i * 16 + 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i)};
  }
  palette[6] = RgbColour{0, 127, 0};
  palette[16] = RgbColour{255, 255, 255};  // beyond the 16 colours: unused
  SetScreenPalette(palette);

  // Colours 0 to 5 and 7 use the register of their own number, colour 6 uses register 20, and
  // colours 8 to 15 use 56 to 63. Writing colour i straight to DAC register i would therefore fail
  // from colour 6 on.
  const uint8_t registerOf[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  bool used[64] = {};
  for (int i = 0; i < 16; ++i) {
    used[registerOf[i]] = true;
    DacColour c = GetDacColour(registerOf[i]);
    EXPECT_EQ(c.red, palette[i].red / 4) << i;
    EXPECT_EQ(c.green, palette[i].green / 4) << i;
    EXPECT_EQ(c.blue, palette[i].blue / 4) << i;
  }
  // Colour 6 once more with literal numbers: green 127 div 4 is 31, found in register 20.
  DacColour green = GetDacColour(20);
  EXPECT_EQ(green.red, 0);
  EXPECT_EQ(green.green, 31);
  EXPECT_EQ(green.blue, 0);
  // The mode set gave registers 6 and 8..19 their EGA colours; unused ones are black now.
  for (int r = 0; r < 64; ++r) {
    if (used[r]) continue;
    DacColour c = GetDacColour(static_cast<uint8_t>(r));
    EXPECT_EQ(c.red + c.green + c.blue, 0) << "register " << r;
  }
}

TEST_F(DrawingTest, WaitRetraceEndReturnsOnlyAfterARetraceHasEnded) {
  // Called outside a retrace and in the middle of one.
  for (bool startInRetrace : {false, true}) {
    // Picks a moment at least 5 ms ahead in the wanted phase: a start inside a retrace is moved to
    // its end, and for the second case on to 100 µs into the next retrace.
    uint64_t start = EmulatedUs() + 5000;
    if (InRetraceAtUs(start)) start = NextRetraceChangeUs(start);
    if (startInRetrace) start = NextRetraceChangeUs(start) + 100;
    // The wait takes whole milliseconds, so the target is rounded up and may be overshot by up to
    // 999 µs. The assertion after it confirms that the clock still landed in the intended phase.
    WaitUntilMs((start + 999) / 1000);
    ASSERT_EQ(InRetraceAtUs(EmulatedUs()), startInRetrace);
    uint64_t now = EmulatedUs();
    // From inside a retrace the next change is its end. From outside, the next change is the start
    // of one, and the change after that is the end to wait for.
    uint64_t retraceStart = startInRetrace ? now : NextRetraceChangeUs(now);
    uint64_t retraceEnd = NextRetraceChangeUs(retraceStart);
    WaitRetraceEnd();
    EXPECT_GE(EmulatedUs(), retraceEnd) << startInRetrace;
    EXPECT_FALSE(InRetraceAtUs(EmulatedUs())) << startInRetrace;
  }
}

TEST_F(DrawingTest, UnpatternedStraightLinesAreBarsPatternedOnesLibraryLines) {
  SetDrawColour(12);
  // The pattern has gaps but the flag is false, so a solid line shows that the flag decides. The
  // neighbouring columns and the pixels past both ends must stay clear, as the bar is one pixel
  // wide and includes its end points.
  SetLinePattern(false, 0xAAAA);
  DrawLine(10, 20, 10, 90);
  for (int y = 20; y <= 90; ++y) {
    ASSERT_EQ(GetPixel(10, y), 12) << y;
    ASSERT_EQ(GetPixel(9, y), 0) << y;
    ASSERT_EQ(GetPixel(11, y), 0) << y;
  }
  EXPECT_EQ(GetPixel(10, 19), 0);
  EXPECT_EQ(GetPixel(10, 91), 0);
  DrawLine(100, 5, 20, 5);  // horizontal, right to left
  for (int x = 20; x <= 100; ++x) ASSERT_EQ(GetPixel(x, 5), 12) << x;

  // Patterned: exactly what the library's line draws with that style.
  SetLinePattern(true, 0xAAAA);
  DrawLine(30, 20, 30, 90);
  DrawLine(40, 20, 80, 60);
  // The same two lines, 100 pixels further right and in colour 7, drawn by the library directly as
  // the reference.
  SetLineStyle(UserBitLine, 0xAAAA, NormalWidth);
  SetColor(7);
  Line(130, 20, 130, 90);
  Line(140, 20, 180, 60);
  int gaps = 0;
  for (int y = 20; y <= 90; ++y) {
    EXPECT_EQ(GetPixel(30, y) == 12, GetPixel(130, y) == 7) << y;
    gaps += GetPixel(30, y) == 0;
  }
  // Guards against two solid lines matching each other: the 71 pixels from y = 20 to 90 under an
  // alternating pattern leave about 35 gaps.
  EXPECT_GT(gaps, 30);
  for (int i = 0; i <= 40; ++i) EXPECT_EQ(GetPixel(40 + i, 20 + i) == 12, GetPixel(140 + i, 20 + i) == 7) << i;

  // Unpatterned but slanted: the library's line in a solid style.
  ClearDevice();
  SetDrawColour(12);
  SetLinePattern(false, 0xFFFF);
  DrawLine(0, 0, 50, 25);
  EXPECT_EQ(GetPixel(0, 0), 12);
  EXPECT_EQ(GetPixel(50, 25), 12);
  // A bar between the same corners would have filled this one, so the slanted line did not take
  // the bar path.
  EXPECT_EQ(GetPixel(0, 25), 0);
}

TEST_F(DrawingTest, ColoursAreReducedModuloTheColourCount) {
  struct Case {
    int16_t drawColour;
    uint8_t mirrored;
  };
  const Case drawCases[] = {{3, 3}, {15, 15}, {16, 0}, {21, 5}, {255, 15}};
  for (const Case& c : drawCases) {
    SetDrawColour(c.drawColour);
    EXPECT_EQ(Graphics.colour, c.mirrored) << c.drawColour;
    EXPECT_EQ(GetColor(), c.mirrored) << c.drawColour;
  }
  // Both setters write the same mirror, so Graphics.colour holds whichever colour was set last,
  // for drawing or for filling.
  SetFillPattern(SolidFill, 65535);  // an unsigned comparison: 65535 mod 16
  EXPECT_EQ(Graphics.colour, 15);
  FillBar(0, 0, 3, 3);
  EXPECT_EQ(GetPixel(2, 2), 15);
  SetFillPattern(SolidFill, 18);
  EXPECT_EQ(Graphics.colour, 2);
}

// A viewport past the screen's edge is cut at the edge, and one the library
// refuses leaves the mirrors as the library's viewport is: drawing lands
// where the mirrors say.
TEST_F(DrawingTest, ViewportMirrorsFollowTheLibrary) {
  struct Case {
    Rect asked;
    Rect kept;
  };
  const Case cases[] = {
      {{600, 300, 700, 500}, {600, 300, 639, 479}},
      {{0, 470, 639, 480}, {0, 470, 639, 479}},
      {{100, 100, 50, 200}, {0, 470, 639, 479}},  // refused: the last one stays
  };
  for (const Case& c : cases) {
    SetViewport(c.asked.x1, c.asked.y1, c.asked.x2, c.asked.y2, true);
    EXPECT_EQ((Rect{Graphics.viewportX1, Graphics.viewportY1, Graphics.viewportX2, Graphics.viewportY2}), c.kept);
    ViewportSettings library = GetViewSettings();
    EXPECT_EQ((Rect{static_cast<int16_t>(library.x1), static_cast<int16_t>(library.y1),
                    static_cast<int16_t>(library.x2), static_cast<int16_t>(library.y2)}),
              c.kept);
  }
  // Set again because the loop ended with another viewport. The bar at (0, 0) must land at (600,
  // 300) on the screen, and the screen's own corner must stay untouched.
  SetViewport(600, 300, 700, 500, true);
  SetDrawColour(9);
  FillBar(0, 0, 3, 3);
  SetViewport(0, 0, 639, 479, true);
  EXPECT_EQ(GetPixel(601, 301), 9);
  EXPECT_EQ(GetPixel(1, 1), 0);
}

TEST_F(DrawingTest, WrappersKeepTheirMirrors) {
  SetViewport(int16_t{10}, int16_t{20}, int16_t{300}, int16_t{200}, true);
  EXPECT_EQ(Graphics.viewportX1, 10);
  EXPECT_EQ(Graphics.viewportY1, 20);
  EXPECT_EQ(Graphics.viewportX2, 300);
  EXPECT_EQ(Graphics.viewportY2, 200);
  ViewportSettings library = GetViewSettings();
  EXPECT_EQ(library.x1, 10);
  EXPECT_EQ(library.y2, 200);
  MovePen(7, 9);
  EXPECT_EQ(Graphics.penX, 7);
  EXPECT_EQ(Graphics.penY, 9);
  EXPECT_EQ(GetX(), 7);
  SetTextAlign(CenterText, TopText);
  EXPECT_EQ(Graphics.horizontalJustify, CenterText);
  EXPECT_EQ(Graphics.verticalJustify, TopText);
  SetLinePattern(true, 0x0F0F);
  EXPECT_TRUE(Graphics.patternedLine);
  // A full pattern makes the diagonal solid, so the pixel read below is sure to be on the line.
  SetLinePattern(true, 0xFFFF);
  // On the black background 0 XOR 3 gives 3, and the second pass gives 3 XOR 3 = 0.
  SetDrawMode(XorPut);
  SetDrawColour(3);
  DrawLine(0, 0, 5, 5);
  EXPECT_EQ(GetPixel(2, 2), 3);  // viewport-relative
  DrawLine(0, 0, 5, 5);          // XOR twice: nothing left
  EXPECT_EQ(GetPixel(2, 2), 0);
  SetDrawMode(CopyPut);
}

TEST_F(DrawingTest, ImageBufferSizeHoldsTheLibraryImage) {
  struct Case {
    int16_t x1, y1, x2, y2;
    int32_t size;
  };
  const Case cases[] = {
      {0, 0, 639, 479, 155528},  // (80 + 1) * 4 * 480 + 8
      {0, 0, 0, 0, 12},
      {5, 5, 12, 5, 16},         // 8 wide: (1 + 1) * 4 + 8
      {3, 10, 103, 59, 2608},    // 101 wide, 50 high: (12 + 1) * 4 * 50 + 8
  };
  // Bytes per plane row are width div 8 + 1, times 4 planes and the height, plus 8. A width that
  // is a multiple of 8 counts one byte more than its pixels fill (8 pixels: 2 bytes, not 1), so
  // the library's size is only a lower bound.
  for (const Case& c : cases) {
    EXPECT_EQ(ImageBufferSize(c.x1, c.y1, c.x2, c.y2), c.size);
    EXPECT_GE(ImageBufferSize(c.x1, c.y1, c.x2, c.y2), static_cast<int32_t>(ImageSize(c.x1, c.y1, c.x2, c.y2)));
  }
}

TEST(DetectAdapterTest, AnswersFromTheVideoBios) {
  struct Case {
    EmulatedAdapter emulated;
    AdapterKind detected;
  };
  const Case cases[] = {
      {EmulatedAdapter::Vga, AdapterKind::Vga},
      {EmulatedAdapter::Ega, AdapterKind::Ega},
      {EmulatedAdapter::Cga, AdapterKind::None},
      {EmulatedAdapter::None, AdapterKind::None},
  };
  for (const Case& c : cases) {
    MutableMachine().adapter = c.emulated;
    // Preset to VGA so that the other answers, None included, must overwrite the mirror and not
    // just be returned.
    Graphics.adapter = AdapterKind::Vga;
    EXPECT_EQ(DetectAdapter(), c.detected) << static_cast<int>(c.emulated);
    EXPECT_EQ(Graphics.adapter, c.detected);
  }
  MutableMachine().adapter = EmulatedAdapter::Vga;
}

TEST(StartDrawingTest, SetsTheColourRolesAndCounts) {
  StartDrawing();
  EXPECT_EQ(FrameColour, 0);
  EXPECT_EQ(FaceColour, 14);
  EXPECT_EQ(ShadowColour, 13);
  EXPECT_EQ(LightColour, 15);
  EXPECT_EQ(Graphics.colourCount, 16);
  // 640 pixels at 8 to a byte in each plane.
  EXPECT_EQ(Graphics.bytesPerPlaneLine, 80);
}

TEST(LeaveGraphicsTest, ClosesTakesTheErrorAndReturnsToTheStartDirectory) {
  ScratchFolder scratch;
  // The start directory has to exist on the emulated drive, since LeaveGraphics changes back to
  // it.
  std::filesystem::create_directories(scratch.File("START"));
  MutableMachine().drives = {{'C', scratch.path()}};
  MutableMachine().video = VideoOutput::Headless;
  MutableMachine().adapter = EmulatedAdapter::Vga;
  StartDosFiles();
  StartDrawing();
  StartDirectory = "C:\\START";
  ASSERT_EQ(EnterGraphics(DetectAdapter()), GraphOk);
  // Moves away from the start directory and leaves an error pending, so that the checks after
  // LeaveGraphics can tell its work from a state that was already so.
  ASSERT_EQ(DosChangeDirectory("C:\\"), DosOk);
  NoteIoError(DosWriteFailed);

  LeaveGraphics();
  EXPECT_FALSE(InGraphicsMode());
  EXPECT_EQ(Graphics.adapter, AdapterKind::None);
  EXPECT_EQ(PendingIoError(), 0);
  EXPECT_EQ(DosCurrentDirectory(), "C:\\START");
  LeaveGraphics();  // a second time changes nothing
  EXPECT_FALSE(InGraphicsMode());

  // Drive C must not stay mapped to this test's scratch folder for the tests that follow;
  // StartDosFiles is called again after the mapping changes, as it was above.
  MutableMachine().drives = {{'C', "/"}};
  StartDosFiles();
}

}  // namespace
