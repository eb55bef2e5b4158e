#include "player/display/scroll_rect.h"

#include <cstdint>

#include "platform/graphics/graphics.h"
#include "platform/video/vga_ports.h"
#include "player/input/mouse.h"

namespace {

constexpr uint8_t GraphicsMode = 5;

// Copies the byte columns strictly between those of x1 and x2 from row
// source to row target (screen coordinates): in write mode 1 the read loads
// the four planes' latches and the write stores them.
void CopyRow(int source, int target, int x1, int x2) {
  for (int column = (x1 >> 3) + 1; column < (x2 >> 3); ++column) {
    // Video memory offsets wrap at 64 KiB, as the segment does.
    VgaReadMemory(static_cast<uint16_t>(source * 80 + column));
    VgaWriteMemory(static_cast<uint16_t>(target * 80 + column), 0);
  }
}

struct ScreenArea {
  int x1, y1, x2, y2;
};

// The rectangle in screen coordinates through the library's viewport, with
// the controller in write mode 1 (left so afterwards).
ScreenArea PrepareScroll(const Rect& r) {
  ViewportSettings viewport = GetViewSettings();
  VgaOutPort(PortGraphicsIndex, GraphicsMode);
  VgaOutPort(PortGraphicsData, 0x01);
  return ScreenArea{r.x1 + viewport.x1, r.y1 + viewport.y1, r.x2 + viewport.x1, r.y2 + viewport.y1};
}

}  // namespace

void ScrollRect(const Rect& r, int16_t n) {
  // -n does not fit 16 bits for n = -32768; a distance beyond the rectangle
  // moves nothing either way.
  if (n < 0) {
    ScrollRectUp(r, static_cast<int16_t>(n == INT16_MIN ? INT16_MAX : -n));
  } else {
    ScrollRectDown(r, n);
  }
}

void ScrollRectUp(const Rect& r, int16_t k) {
  if (k < 0) return;
  HideMouse();
  ScreenArea a = PrepareScroll(r);
  for (int y = a.y1; y <= a.y2 - k - 1; ++y) CopyRow(y + k, y, a.x1, a.x2);
  ShowMouse();
}

void ScrollRectDown(const Rect& r, int16_t k) {
  if (k < 0) return;
  HideMouse();
  ScreenArea a = PrepareScroll(r);
  for (int y = a.y2; y >= a.y1 + k + 1; --y) CopyRow(y - k, y, a.x1, a.x2);
  ShowMouse();
}
