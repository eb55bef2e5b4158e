#include "player/ui/scroll_bar.h"

#include <gtest/gtest.h>

#include "platform/dos/memory_arena.h"

namespace {

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override { StartMemory(100000); }
};

// The slide list view's bar on a 640 x 480 and a 640 x 350 screen, with the
// toolkit's metrics all 0.
TEST_F(ScrollBarTest, VerticalBarGeometry) {
  ScrollBar vga(Rect{614, 27, 634, 434}, ScrollVertical | ScrollReportWhileDragging);
  EXPECT_EQ(vga.bounds.x1, 634);
  EXPECT_EQ(vga.trackLength, 405);
  EXPECT_EQ(vga.kindFlags & 0x40, 0x40);
  ScrollBar ega(Rect{614, 27, 634, 304}, ScrollVertical);
  EXPECT_EQ(ega.trackLength, 275);
}

TEST_F(ScrollBarTest, SetParamsPlacesTheThumb) {
  struct Case {
    int16_t maximum, value;
    double scale;
    int16_t offset;
  };
  const Case cases[] = {
      {1, 1, 405.0, 405},
      {4, 3, 101.25, 304},  // 303.75 to the nearest
      {25, 0, 16.2, 0},
      {0, 0, 0.0, 0},       // an empty presentation
      {0, 1, 0.0, 0},
      {2, 5, 202.5, 405},   // beyond the track: clamped
  };
  for (const Case& c : cases) {
    ScrollBar bar(Rect{614, 27, 634, 434}, ScrollVertical);
    bar.SetParams(c.maximum, c.value, 5);
    EXPECT_NEAR(bar.scale.ToDouble(), c.scale, 1e-9) << c.maximum << "/" << c.value;
    EXPECT_EQ(bar.thumbOffset, c.offset) << c.maximum << "/" << c.value;
    EXPECT_EQ(bar.pageStep, 5);
    // The thumb lies below the first arrow by the offset.
    EXPECT_EQ(bar.thumb.bounds.y1, bar.firstArrow.bounds.y2 + bar.thumbOffset + 1);
    EXPECT_EQ(bar.pageAreas[0].area.y2, bar.thumb.bounds.y1);
    EXPECT_EQ(bar.pageAreas[1].area.y1, bar.thumb.bounds.y2);
  }
}

TEST_F(ScrollBarTest, BackgroundComesFromProgramMemory) {
  uint32_t before = FreeMemory();
  {
    ScrollBar bar(Rect{0, 0, 100, 20}, ScrollHorizontal);
    EXPECT_NE(bar.background, nullptr);
    EXPECT_LT(FreeMemory(), before);
    EXPECT_EQ(bar.pageAreas[0].command, 266);
    EXPECT_EQ(bar.pageAreas[1].command, 268);
  }
  EXPECT_EQ(FreeMemory(), before);
}

}  // namespace
