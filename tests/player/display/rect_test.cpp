/*
 * Checks the arithmetic on rectangles with inclusive 16-bit corners, then the drawing shortcuts
 * built on them. The first group works on plain values, mostly as tables of inputs and expected
 * results, with reversed corners among them because the helpers treat these differently. The
 * second group enters VGA graphics on a headless display, draws, and reads pixels back. Colour,
 * write mode and viewport are shared graphics state there, so the order of the drawing calls
 * matters.
 */
#include "player/display/rect.h"

#include <gtest/gtest.h>

#include "platform/dos/machine_config.h"
#include "platform/graphics/graphics.h"
#include "player/core/player_reset.h"
#include "player/display/drawing.h"

namespace {

// Each coordinate is limited on its own, so a rectangle wholly outside collapses onto the nearest
// edge or corner and does not become empty.
TEST(RectTest, ClampRectClampsEachCornerIntoTheClip) {
  const Rect screen{0, 0, 639, 479};
  struct Case {
    Rect r;
    Rect expected;
  };
  const Case cases[] = {
      {{100, 50, 200, 60}, {100, 50, 200, 60}},      // inside: unchanged
      {{-20, -5, 100, 700}, {0, 0, 100, 479}},       // overlapping: the intersection
      {{-10, 100, 700, 90}, {0, 100, 639, 90}},      // reversed corners stay reversed
      {{700, 500, 800, 600}, {639, 479, 639, 479}},  // beyond the bottom right: its corner
      {{-50, 10, -20, 20}, {0, 10, 0, 20}},          // left of the clip: its left edge
      {{10, -90, 20, -30}, {10, 0, 20, 0}},          // above: its top edge
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    ClampRect(screen, r);
    EXPECT_EQ(r, c.expected) << c.r.x1 << "," << c.r.y1 << "," << c.r.x2 << "," << c.r.y2;
  }
}

TEST(RectTest, ClampRectTakesTheClipCornersBeforeChangingR) {
  // The clip is the rectangle itself: clamping into itself changes nothing,
  // even with reversed corners (an in-place update would read changed corners).
  Rect r{700, 500, -10, -20};
  ClampRect(r, r);
  EXPECT_EQ(r, (Rect{700, 500, -10, -20}));
}

// The centre is x1 + (x2 - x1) div 2, not the mean of the corners, so corner order matters: from
// -5 to 0 it is -5 + 2 = -3, where the mean would truncate to -2.
TEST(RectTest, CentreTruncatesTowardZero) {
  struct Case {
    Rect r;
    Point centre;
  };
  const Case cases[] = {
      {{0, 0, 5, 5}, {2, 2}},
      {{-5, -5, 0, 0}, {-3, -3}},     // 5 div 2 = 2 from -5
      {{5, 5, 0, 0}, {3, 3}},         // -5 div 2 = -2 (toward zero) from 5
      {{0, 0, 639, 479}, {319, 239}},
      {{10, 20, 10, 20}, {10, 20}},
  };
  for (const Case& c : cases) {
    Point p;
    RectCentre(p.x, p.y, c.r);
    EXPECT_EQ(p, c.centre) << c.r.x1 << "," << c.r.y1 << "," << c.r.x2 << "," << c.r.y2;
  }
}

// A span is the distance between corners, not a pixel count: rows 0 to 479 span 479 although they
// are 480 rows. Corner order does not matter.
TEST(RectTest, SpansAreAbsoluteDifferences) {
  EXPECT_EQ(RectSpanX(Rect{10, 0, 3, 0}), 7);
  EXPECT_EQ(RectSpanX(Rect{3, 0, 10, 0}), 7);
  EXPECT_EQ(RectSpanX(Rect{5, 0, 5, 0}), 0);
  EXPECT_EQ(RectSpanY(Rect{0, 479, 0, 0}), 479);
  EXPECT_EQ(RectSpanY(Rect{0, -20, 0, 30}), 50);
}

TEST(RectTest, PointInRectIncludesEveryBorder) {
  const Rect r{10, 20, 30, 40};
  struct Case {
    Point p;
    bool inside;
  };
  const Case cases[] = {
      {{10, 30}, true}, {{30, 30}, true}, {{20, 20}, true}, {{20, 40}, true},
      {{10, 20}, true}, {{30, 40}, true}, {{9, 30}, false}, {{31, 30}, false},
      {{20, 19}, false}, {{20, 41}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PointInRect(c.p, r), c.inside) << c.p.x << "," << c.p.y;
  // No x can be at least 30 and at most 10, so the corners must be in order for a hit.
  EXPECT_FALSE(PointInRect(Point{20, 30}, Rect{30, 40, 10, 20}));  // reversed: contains nothing
}

// Each of the four middle cases puts one edge on the outer border, so a missing comparison for
// that side would show.
TEST(RectTest, StrictlyInsideExcludesSharedBorders) {
  const Rect outer{0, 0, 100, 100};
  EXPECT_TRUE(RectStrictlyInside(Rect{1, 1, 99, 99}, outer));
  EXPECT_FALSE(RectStrictlyInside(Rect{0, 1, 99, 99}, outer));
  EXPECT_FALSE(RectStrictlyInside(Rect{1, 0, 99, 99}, outer));
  EXPECT_FALSE(RectStrictlyInside(Rect{1, 1, 100, 99}, outer));
  EXPECT_FALSE(RectStrictlyInside(Rect{1, 1, 99, 100}, outer));
  EXPECT_FALSE(RectStrictlyInside(outer, outer));
}

TEST(RectTest, SetGetMoveAndGrow) {
  Rect r;
  SetRect(1, 2, 3, 4, r);
  EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
  int16_t x1, y1, x2, y2;
  GetRectCorners(x1, y1, x2, y2, Rect{-1, -2, 30, 40});
  EXPECT_EQ((Rect{x1, y1, x2, y2}), (Rect{-1, -2, 30, 40}));

  r = Rect{10, 20, 30, 40};
  // Both corners shift by the same amounts: x goes from 10 and 30 to -5 and 15.
  MoveRect(-15, 5, r);
  EXPECT_EQ(r, (Rect{-5, 25, 15, 45}));

  r = Rect{10, 20, 30, 40};
  // Growing moves the corners apart by the amount on each side, so a negative amount shrinks the
  // rectangle. The next call starts from this result: x 11 and 29 grow by 3 to 8 and 32.
  GrowRect(-1, -1, r);
  EXPECT_EQ(r, (Rect{11, 21, 29, 39}));
  GrowRect(3, 0, r);
  EXPECT_EQ(r, (Rect{8, 21, 32, 39}));
}

// 32760 + 10 = 32770, which is past 32767 and becomes 32770 - 65536 = -32766.
TEST(RectTest, ArithmeticWrapsInSixteenBits) {
  Rect r{32760, 0, 32767, 0};
  MoveRect(10, 0, r);
  EXPECT_EQ(r.x1, -32766);
  EXPECT_EQ(r.x2, -32759);
  EXPECT_EQ(RectSpanX(Rect{-32768, 0, 32767, 0}), 1);  // 65535 wraps to -1
}

// The shortcuts draw on the VGA screen of a headless display.
class RectDrawingTest : public ::testing::Test {
 protected:
  // The display and adapter are chosen first because DetectAdapter and EnterGraphics work on that
  // machine setup.
  void SetUp() override {
    MutableMachine().video = VideoOutput::Headless;
    MutableMachine().adapter = EmulatedAdapter::Vga;
    ResetPlayer();
    ASSERT_EQ(EnterGraphics(DetectAdapter()), GraphOk);
  }
  void TearDown() override { LeaveGraphics(); }

  // Pixels of colour in the absolute rectangle r (viewport at the screen).
  static int CountIn(const Rect& r, int colour) {
    int n = 0;
    // Corners must be in order; reversed ones run no loop and count 0.
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) n += GetPixel(x, y) == colour;
    }
    return n;
  }
};

TEST_F(RectDrawingTest, FillCoversTheRectangleWithItsCornersAndXorLeavesCopyModeBehind) {
  FillRectColour(9, Rect{10, 10, 19, 14});
  EXPECT_EQ(CountIn(Rect{10, 10, 19, 14}, 9), 50);
  // The wider area gives the same 50 pixels, 10 by 5, so nothing was painted around the rectangle.
  EXPECT_EQ(CountIn(Rect{0, 0, 30, 30}, 9), 50);
  EXPECT_EQ(Graphics.colour, 9);
  // The library's bar does not combine with the screen, whatever the write
  // mode; what counts is that the copy mode is back afterwards.
  XorRectColour(3, Rect{20, 10, 24, 14});
  EXPECT_EQ(CountIn(Rect{20, 10, 24, 14}, 3), 25);
  EXPECT_EQ(Graphics.colour, 3);
  SetDrawColour(4);
  SetLinePattern(true, 0xFFFF);
  DrawLine(0, 40, 9, 40);
  // Drawn twice on purpose: in XOR mode the second line would erase the first and the count would
  // be 0 instead of 10.
  DrawLine(0, 40, 9, 40);
  EXPECT_EQ(CountIn(Rect{0, 40, 9, 40}, 4), 10);
}

// Inner viewport corners are relative to the current viewport: 100 + 10 = 110 and 50 + 20 = 70 for
// the top left, 160 and 120 for the bottom right.
TEST_F(RectDrawingTest, ViewportsNestThroughTheMirrors) {
  SetViewportRect(Rect{100, 50, 400, 300});
  Rect r;
  GetViewportRect(r);
  EXPECT_EQ(r, (Rect{100, 50, 400, 300}));
  SetInnerViewport(Rect{10, 20, 60, 70});
  GetViewportRect(r);
  EXPECT_EQ(r, (Rect{110, 70, 160, 120}));
  FillRectColour(6, Rect{0, 0, 100, 100});  // clipped to the inner viewport
  // Back to the whole screen before counting, as GetPixel takes coordinates relative to the
  // viewport. The clipped fill is 51 pixels each way, 110 to 160 and 70 to 120.
  SetViewportRect(Rect{0, 0, 639, 479});
  EXPECT_EQ(CountIn(Rect{100, 60, 170, 130}, 6), 51 * 51);
  EXPECT_EQ(GetPixel(110, 70), 6);
  EXPECT_EQ(GetPixel(109, 70), 0);
  EXPECT_EQ(GetPixel(161, 120), 0);
}

// Bit 0 is the left side, bit 1 the right, bit 2 the top and bit 3 the bottom. The probes sit
// mid-side because a corner pixel belongs to two sides.
TEST_F(RectDrawingTest, SidesAreDrawnByTheirBits) {
  const Rect r{10, 10, 20, 30};
  struct Case {
    uint8_t sides;
    bool left, right, top, bottom;
  };
  const Case cases[] = {
      {0x1, true, false, false, false}, {0x2, false, true, false, false}, {0x4, false, false, true, false},
      {0x8, false, false, false, true}, {0x9, true, false, false, true},  {0xF, true, true, true, true},
  };
  SetColor(14);
  for (const Case& c : cases) {
    // Sides from the previous case would otherwise still be on the screen.
    ClearDevice();
    DrawRectSides(c.sides, r);
    EXPECT_EQ(GetPixel(10, 20) == 14, c.left) << int{c.sides};
    EXPECT_EQ(GetPixel(20, 20) == 14, c.right) << int{c.sides};
    EXPECT_EQ(GetPixel(15, 10) == 14, c.top) << int{c.sides};
    EXPECT_EQ(GetPixel(15, 30) == 14, c.bottom) << int{c.sides};
    EXPECT_EQ(GetPixel(15, 20), 0) << int{c.sides};
  }
  ClearDevice();
  FrameRect(r);
  // The frame is 11 wide and 21 high. Top and bottom include the corners, leaving 19 pixels for
  // each upright side, 60 in all.
  EXPECT_EQ(CountIn(r, 14), 2 * 11 + 2 * 19);
}

}  // namespace
