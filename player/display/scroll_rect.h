// Scrolling the inside of a rectangle by whole rows with latched copies
// (lists that move their lines).
#pragma once

#include <cstdint>

#include "player/base/geometry.h"

// Moves the inside of r (relative to the viewport) up by -n rows when n is
// negative, down by n rows otherwise. Only the byte columns strictly between
// those of x1 and x2 move (the edge columns carry the list's frame); the rows
// left free keep what they held, for the caller to redraw. The graphics
// controller is left in write mode 1.
void ScrollRect(const Rect& r, int16_t n);
// The two directions by k rows; a negative k moves nothing.
void ScrollRectUp(const Rect& r, int16_t k);
void ScrollRectDown(const Rect& r, int16_t k);
