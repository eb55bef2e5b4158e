#include "player/display/recolour.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/player/display/toolkit_screen.h"

namespace {

class RecolourTest : public ToolkitScreenTest {};

// Both paths (pixel by pixel below 10 pixels of width, through the planes
// from 10 on) give what a pixel-by-pixel replacement of the screen read
// before gives, inside the rectangle and nowhere else.
TEST_F(RecolourTest, ReplacesOneColourInsideTheRectangleOnly) {
  struct Case {
    const char* name;
    Rect r;          // relative to the viewport
    Rect viewport;
    uint8_t from, to;
  };
  const Case cases[] = {
      {"9 wide, pixel by pixel", {13, 40, 21, 60}, {0, 0, 639, 479}, 5, 12},
      {"10 wide, through the planes", {13, 40, 22, 60}, {0, 0, 639, 479}, 5, 12},
      {"10 wide inside one byte pair, aligned", {8, 70, 17, 71}, {0, 0, 639, 479}, 0, 15},
      {"wide, unaligned edges", {3, 100, 630, 140}, {0, 0, 639, 479}, 9, 1},
      {"corners reversed", {300, 220, 250, 200}, {0, 0, 639, 479}, 7, 0},
      {"inside a viewport", {5, 5, 60, 30}, {101, 203, 400, 300}, 3, 14},
      {"narrow inside a viewport", {5, 5, 8, 30}, {101, 203, 400, 300}, 3, 14},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetViewport(0, 0, 639, 479, true);
    PaintVariedScreen();
    std::vector<int> before = ScreenPixels();
    SetViewport(k.viewport.x1, k.viewport.y1, k.viewport.x2, k.viewport.y2, true);
    ReplaceColourInRect(k.r, k.from, k.to);
    int x1 = std::min(k.r.x1, k.r.x2) + k.viewport.x1, x2 = std::max(k.r.x1, k.r.x2) + k.viewport.x1;
    int y1 = std::min(k.r.y1, k.r.y2) + k.viewport.y1, y2 = std::max(k.r.y1, k.r.y2) + k.viewport.y1;
    int changed = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        int old = before[static_cast<size_t>(y * 640 + x)];
        bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
        int expected = inside && old == k.from ? k.to : old;
        changed += expected != old;
        ASSERT_EQ(PlanePixel(x, y), expected) << x << "," << y;
      }
    }
    EXPECT_GT(changed, 0) << "the case replaced nothing";
  }
  // The library draws normally afterwards: no set/reset or compare left on.
  SetViewport(0, 0, 639, 479, true);
  SetFillPattern(1, 6);
  FillBar(0, 0, 15, 0);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(PlanePixel(x, 0), 6);
}

}  // namespace
