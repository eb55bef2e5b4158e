// Rectangles and points with signed 16-bit inclusive corners, and the
// screen's rectangle.
#pragma once

#include <cstdint>

// Both corners belong to the rectangle; nothing forces x1 <= x2 or y1 <= y2.
struct Rect {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  int16_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// (0, 0, largest x, largest y), set by the start-up once the mode is set.
extern Rect ScreenRect;
