// Recolouring of a rectangle: every pixel of one colour inside it takes
// another (cells highlighted, buttons greyed out).
#pragma once

#include <cstdint>

#include "player/base/geometry.h"

// Every pixel of colour from inside r (relative to the viewport, corners
// included) becomes colour to. Rectangles at least 10 pixels wide go through
// the colour compare and set/reset of the graphics controller; narrower ones
// pixel by pixel through the library.
void ReplaceColourInRect(const Rect& r, uint8_t from, uint8_t to);
