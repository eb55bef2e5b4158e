#include "player/display/recolour.h"

#include <algorithm>

#include "platform/graphics/graphics.h"
#include "platform/video/vga_ports.h"
#include "player/base/graphics_state.h"
#include "player/input/mouse.h"

namespace {

constexpr uint8_t GraphicsSetReset = 0, GraphicsEnableSetReset = 1, GraphicsColourCompare = 2, GraphicsFunction = 3,
                  GraphicsMode = 5, GraphicsDontCare = 7, GraphicsBitMask = 8;

void SetGraphicsRegister(uint8_t index, uint8_t value) {
  VgaOutPort(PortGraphicsIndex, index);
  VgaOutPort(PortGraphicsData, value);
}

// In read mode 1 a read answers the pixels of the compared colour and loads
// the latches; the write then puts the set/reset colour through that answer
// (cut by edge) and the latches keep every other pixel.
void ReplaceInByte(uint16_t offset, uint8_t edge) {
  uint8_t matches = static_cast<uint8_t>(VgaReadMemory(offset) & edge);
  SetGraphicsRegister(GraphicsBitMask, matches);
  VgaWriteMemory(offset, 0xFF);
}

}  // namespace

void ReplaceColourInRect(const Rect& r, uint8_t from, uint8_t to) {
  int x1 = std::min(r.x1, r.x2), x2 = std::max(r.x1, r.x2);
  int y1 = std::min(r.y1, r.y2), y2 = std::max(r.y1, r.y2);
  HideMouse();
  if (x2 - x1 >= 9) {
    // Through the planes, a byte of eight pixels at a time.
    x1 += Graphics.viewportX1;
    x2 += Graphics.viewportX1;
    y1 += Graphics.viewportY1;
    y2 += Graphics.viewportY1;
    SetGraphicsRegister(GraphicsFunction, 0);
    SetGraphicsRegister(GraphicsMode, 0x08);  // read mode 1, write mode 0
    SetGraphicsRegister(GraphicsDontCare, 0x0F);
    SetGraphicsRegister(GraphicsColourCompare, from & 0x0F);
    SetGraphicsRegister(GraphicsEnableSetReset, 0x0F);
    SetGraphicsRegister(GraphicsSetReset, to & 0x0F);
    int first = x1 >> 3, last = x2 >> 3;
    for (int y = y1; y <= y2; ++y) {
      // Video memory offsets wrap at 64 KiB, as the segment does.
      uint16_t row = static_cast<uint16_t>(y * 80);
      ReplaceInByte(static_cast<uint16_t>(row + first), static_cast<uint8_t>(0xFF >> (x1 & 7)));
      for (int column = first + 1; column < last; ++column) ReplaceInByte(static_cast<uint16_t>(row + column), 0xFF);
      ReplaceInByte(static_cast<uint16_t>(row + last), static_cast<uint8_t>(0xFF << (7 - (x2 & 7))));
    }
    SetGraphicsRegister(GraphicsColourCompare, 0);
    SetGraphicsRegister(GraphicsEnableSetReset, 0);
    SetGraphicsRegister(GraphicsSetReset, 0);
    SetGraphicsRegister(GraphicsBitMask, 0xFF);
    SetGraphicsRegister(GraphicsMode, 0);
  } else {
    // Narrow rectangles pixel by pixel through the library, relative to the viewport.
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        if (GetPixel(x, y) == (from & 0x0F)) PutPixel(x, y, to);
      }
    }
  }
  ShowMouse();
}
