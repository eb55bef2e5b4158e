// The drawing layer's mirrors of the graphics library's state, which the
// routines that address the planes and the mouse's coordinates read.
#pragma once

#include <cstdint>

enum class AdapterKind : uint8_t { None, Ega, Vga };

// Mirrors of the drawing state, for the routines that address the planes directly.
struct GraphicsState {
  int16_t largestX = 0, largestY = 0;  // 639 and 349 or 479 once the mode is set
  int16_t colourCount = 0;             // 16
  int16_t bytesPerPlaneLine = 0;       // 80
  // The viewport last set through SetViewport; x1 and y1 are the origin added
  // to viewport-relative coordinates before video memory is addressed.
  int16_t viewportX1 = 0, viewportX2 = 0, viewportY1 = 0, viewportY2 = 0;
  uint8_t colour = 0;                  // last drawing or fill colour, below colourCount
  int16_t penX = 0, penY = 0;
  int16_t horizontalJustify = 0;       // 0 left, 1 centre, 2 right
  int16_t verticalJustify = 0;         // 0 bottom, 1 centre, 2 top
  bool patternedLine = false;
  uint8_t textHeight = 0;              // height of the current bitmap font
  AdapterKind adapter = AdapterKind::None;
};

extern GraphicsState Graphics;
