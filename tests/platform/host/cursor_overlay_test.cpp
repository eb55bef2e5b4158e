#include "platform/host/cursor_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int Width = 20, Height = 10;

// A cursor whose first row has the four combinations of the masks in its
// leftmost pixels: screen 1 cursor 0, screen 1 cursor 1, screen 0 cursor 0,
// screen 0 cursor 1.
MouseCursorView FourCombinations(int x, int y, int hotX = 0, int hotY = 0) {
  MouseCursorView cursor;
  cursor.visible = true;
  cursor.x = x;
  cursor.y = y;
  cursor.hotX = hotX;
  cursor.hotY = hotY;
  for (uint16_t& row : cursor.screenMask) row = 0xFFFF;
  cursor.screenMask[0] = 0xCFFF;
  cursor.cursorMask[0] = 0x5000;
  return cursor;
}

std::string Row(const std::vector<uint8_t>& values, int y) {
  std::string text;
  for (int x = 0; x < Width; ++x) text += "0123456789abcdef"[values[static_cast<size_t>(y) * Width + x]];
  return text;
}

TEST(CursorOverlay, ScreenMaskAndsAndCursorMaskInverts) {
  std::vector<uint8_t> values(Width * Height, 6);
  DrawCursorOverlay(FourCombinations(2, 1), Width, Height, &values);
  EXPECT_EQ(Row(values, 1), "66690f66666666666666");
  EXPECT_EQ(Row(values, 0), "66666666666666666666");
  EXPECT_EQ(Row(values, 2), "66666666666666666666");
}

TEST(CursorOverlay, HotSpotPlacesTheShapeAndTheEdgesCutIt) {
  struct Case {
    int x, y, hotX, hotY;
    int row;
    const char* pixels;
  } cases[] = {
      {5, 5, 3, 2, 3, "6669"
                        "0f66666666666666"},
      {0, 0, 2, 0, 0, "0f666666666666666666"},   // two columns left of the screen
      {18, 9, 0, 0, 9, "666666666666666666" "69"},  // cut at the right
      {4, 0, 0, 1, 0, "66666666666666666666"},   // the first row is above the screen
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> values(Width * Height, 6);
    DrawCursorOverlay(FourCombinations(c.x, c.y, c.hotX, c.hotY), Width, Height, &values);
    EXPECT_EQ(Row(values, c.row), c.pixels) << c.x << ", " << c.y;
  }
}

TEST(CursorOverlay, HiddenCursorLeavesThePixels) {
  std::vector<uint8_t> values(Width * Height, 6);
  MouseCursorView cursor = FourCombinations(2, 1);
  cursor.visible = false;
  DrawCursorOverlay(cursor, Width, Height, &values);
  EXPECT_EQ(values, std::vector<uint8_t>(Width * Height, 6));
}

}  // namespace
