/*
 * Blends a 16 x 16 cursor into a frame's pixel values in place, and compares two cursor states.
 */
#include "platform/host/cursor_overlay.h"

#include <cstring>

void DrawCursorOverlay(const MouseCursorView& cursor, int width, int height, std::vector<uint8_t>* values) {
  if (!cursor.visible) return;
  // May be negative near an edge: x 3 with hotX 5 gives left -2, so columns 0 and 1 are skipped.
  const int left = cursor.x - cursor.hotX, top = cursor.y - cursor.hotY;
  for (int row = 0; row < 16; ++row) {
    const int y = top + row;
    if (y < 0 || y >= height) continue;
    for (int column = 0; column < 16; ++column) {
      const int x = left + column;
      if (x < 0 || x >= width) continue;
      const int bit = 15 - column;
      uint8_t& value = (*values)[static_cast<size_t>(y) * width + x];
      // The driver works on all four planes at once: a clear screen-mask bit
      // clears the pixel, a set cursor-mask bit inverts it.
      if (((cursor.screenMask[row] >> bit) & 1) == 0) value = 0;
      // Must follow the clearing: with both effects a pixel goes to 0, then 15; with inversion
      // alone 5 becomes 10.
      if ((cursor.cursorMask[row] >> bit) & 1) value ^= 0x0F;
    }
  }
}

bool SameCursor(const MouseCursorView& a, const MouseCursorView& b) {
  // Hidden cursors match whatever their positions and masks, so moving one needs no new frame.
  if (!a.visible && !b.visible) return true;
  return a.visible == b.visible && a.x == b.x && a.y == b.y && a.hotX == b.hotX && a.hotY == b.hotY &&
         std::memcmp(a.screenMask, b.screenMask, sizeof a.screenMask) == 0 &&
         std::memcmp(a.cursorMask, b.cursorMask, sizeof a.cursorMask) == 0;
}
