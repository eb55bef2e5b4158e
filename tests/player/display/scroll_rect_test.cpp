#include "player/display/scroll_rect.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/video/video_memory.h"
#include "tests/player/display/toolkit_screen.h"

namespace {

class ScrollRectTest : public ToolkitScreenTest {
 protected:
  // The four planes' bytes, 80 a line.
  static std::vector<uint8_t> Planes() {
    std::vector<uint8_t> bytes;
    for (int p = 0; p < 4; ++p) bytes.insert(bytes.end(), VideoPlane(p), VideoPlane(p) + 480 * 80);
    return bytes;
  }
};

// Where each screen byte's content comes from after a scroll: the row it
// was copied from, or its own row when it did not move.
TEST_F(ScrollRectTest, MovesTheInnerByteColumnsAndLeavesTheRest) {
  struct Case {
    const char* name;
    Rect r;
    int16_t n;
    Rect viewport;
    std::function<int(int y)> source;  // for rows and columns that move
    int firstColumn, lastColumn;       // the byte columns that move
  };
  const Case cases[] = {
      // Rows 116..298 go to 100..282; 283..299 stay as they were.
      {"up by 16 over rows 100 to 299", {20, 100, 300, 299}, -16, {0, 0, 639, 479},
       [](int y) { return y >= 100 && y <= 282 ? y + 16 : y; }, 3, 36},
      // Rows 101..283 go to 117..299; 100..116 stay.
      {"down by 16 over rows 100 to 299", {20, 100, 300, 299}, 16, {0, 0, 639, 479},
       [](int y) { return y >= 117 && y <= 299 ? y - 16 : y; }, 3, 36},
      {"up by 3 inside a viewport", {0, 10, 79, 40}, -3, {160, 100, 500, 400},
       [](int y) { return y >= 110 && y <= 136 ? y + 3 : y; }, 21, 28},
      {"down by 0", {20, 100, 300, 299}, 0, {0, 0, 639, 479}, [](int y) { return y; }, 3, 36},
      {"up by more than the height", {20, 100, 300, 120}, -32768, {0, 0, 639, 479}, [](int y) { return y; }, 3, 36},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetViewport(0, 0, 639, 479, true);
    PaintVariedScreen();
    std::vector<uint8_t> before = Planes();
    SetViewport(k.viewport.x1, k.viewport.y1, k.viewport.x2, k.viewport.y2, true);
    ScrollRect(k.r, k.n);
    std::vector<uint8_t> after = Planes();
    for (int p = 0; p < 4; ++p) {
      for (int y = 0; y < 480; ++y) {
        for (int column = 0; column < 80; ++column) {
          bool moves = column >= k.firstColumn && column <= k.lastColumn;
          int from = moves ? k.source(y) : y;
          size_t at = static_cast<size_t>(p * 480 * 80 + y * 80 + column);
          ASSERT_EQ(after[at], before[static_cast<size_t>(p * 480 * 80 + from * 80 + column)])
              << "plane " << p << " row " << y << " column " << column;
        }
      }
    }
  }
  // The controller is left in write mode 1, as the lists that scroll expect.
  VgaOutPort(PortGraphicsIndex, GcMode);
  EXPECT_EQ(VgaInPort(PortGraphicsData) & 0x03, 1);
}

}  // namespace
