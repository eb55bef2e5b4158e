// The operations on rectangles and points and the drawing shortcuts that
// take a rectangle.
#pragma once

#include <cstdint>

#include "player/base/geometry.h"

void SetRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Rect& r);
void GetRectCorners(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2, const Rect& r);
void MoveRect(int16_t dx, int16_t dy, Rect& r);
// Moves x1 and y1 out by dx and dy and x2 and y2 likewise; negative values shrink.
void GrowRect(int16_t dx, int16_t dy, Rect& r);
// (x2 - x1) / 2 + x1 and the same for y, the division truncating toward zero.
void RectCentre(int16_t& cx, int16_t& cy, const Rect& r);
// |x2 - x1| and |y2 - y1|: the width and height minus one.
int16_t RectSpanX(const Rect& r);
int16_t RectSpanY(const Rect& r);
// True on the borders too.
bool PointInRect(const Point& p, const Rect& r);
// a lies inside b without touching b's border.
bool RectStrictlyInside(const Rect& a, const Rect& b);
// Clamps each coordinate of r into clip. Ordered overlapping rectangles give
// their intersection; reversed corners stay reversed; a rectangle entirely
// outside collapses onto the clip's nearest edge.
void ClampRect(const Rect& clip, Rect& r);

// Drawing shortcuts, coordinates relative to the viewport.
void FillRectColour(uint16_t colour, const Rect& r);
void XorRectColour(uint16_t colour, const Rect& r);  // the bar in XOR mode, then copy mode again
void SetViewportRect(const Rect& r);                 // clipping on
void GetViewportRect(Rect& r);                       // the viewport last set
void SetInnerViewport(const Rect& r);                // r moved by the current viewport origin
void FrameRect(const Rect& r);                       // the library's rectangle outline
// Bits of sides: 0 left, 1 right, 2 top, 3 bottom, drawn in this order.
void DrawRectSides(uint8_t sides, const Rect& r);
