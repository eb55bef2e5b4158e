/*
 * Computes on rectangles held as two 16-bit corners and hands them to the drawing routines.
 * Nothing here puts corners in order, so reversed ones pass through the arithmetic as they are.
 * Fill pattern, draw mode and viewport are shared graphics state that outlasts each call.
 */
#include "player/display/rect.h"

#include "platform/graphics/graphics.h"
#include "player/display/drawing.h"

namespace {

// Rectangle arithmetic is 16-bit: sums and differences wrap as they do on the
// original machine's integers.
int16_t Wrap16(int value) { return static_cast<int16_t>(value); }

// -32768 has no positive 16-bit counterpart and comes back unchanged, so a span can be negative.
int16_t Abs16(int16_t value) { return value < 0 ? Wrap16(-value) : value; }

}  // namespace

void SetRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Rect& r) { r = Rect{x1, y1, x2, y2}; }

void GetRectCorners(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2, const Rect& r) {
  x1 = r.x1;
  y1 = r.y1;
  x2 = r.x2;
  y2 = r.y2;
}

void MoveRect(int16_t dx, int16_t dy, Rect& r) {
  r.x1 = Wrap16(r.x1 + dx);
  r.x2 = Wrap16(r.x2 + dx);
  r.y1 = Wrap16(r.y1 + dy);
  r.y2 = Wrap16(r.y2 + dy);
}

// Shrinking past the middle reverses the corners: 0..4 with dx -3 becomes 3..1.
void GrowRect(int16_t dx, int16_t dy, Rect& r) {
  r.x1 = Wrap16(r.x1 - dx);
  r.x2 = Wrap16(r.x2 + dx);
  r.y1 = Wrap16(r.y1 - dy);
  r.y2 = Wrap16(r.y2 + dy);
}

// Truncation makes the result depend on corner order: 10 and 15 give 12, 15 and 10 give 13.
void RectCentre(int16_t& cx, int16_t& cy, const Rect& r) {
  cx = Wrap16(Wrap16(r.x2 - r.x1) / 2 + r.x1);
  cy = Wrap16(Wrap16(r.y2 - r.y1) / 2 + r.y1);
}

int16_t RectSpanX(const Rect& r) { return Abs16(Wrap16(r.x2 - r.x1)); }

int16_t RectSpanY(const Rect& r) { return Abs16(Wrap16(r.y2 - r.y1)); }

// Reversed corners contain no point.
bool PointInRect(const Point& p, const Rect& r) {
  return r.x1 <= p.x && p.x <= r.x2 && r.y1 <= p.y && p.y <= r.y2;
}

bool RectStrictlyInside(const Rect& a, const Rect& b) {
  return a.x1 > b.x1 && a.y1 > b.y1 && a.x2 < b.x2 && a.y2 < b.y2;
}

void ClampRect(const Rect& clip, Rect& r) {
  const Rect c = clip;  // clip may be r itself: its corners are taken first
  // With clip 0..100, an r of 150..200 gets x1 = 100 here and x2 = 100 below.
  if (r.x1 > c.x2) r.x1 = c.x2;
  if (r.x2 < c.x1) r.x2 = c.x1;
  if (r.y1 > c.y2) r.y1 = c.y2;
  if (r.y2 < c.y1) r.y2 = c.y1;
  if (r.x1 < c.x1) r.x1 = c.x1;
  if (r.x2 > c.x2) r.x2 = c.x2;
  if (r.y1 < c.y1) r.y1 = c.y1;
  if (r.y2 > c.y2) r.y2 = c.y2;
}

void FillRectColour(uint16_t colour, const Rect& r) {
  SetFillPattern(SolidFill, colour);
  FillBar(r.x1, r.y1, r.x2, r.y2);
}

void XorRectColour(uint16_t colour, const Rect& r) {
  SetFillPattern(SolidFill, colour);
  SetDrawMode(XorPut);
  FillBar(r.x1, r.y1, r.x2, r.y2);
  // Copy mode is set whatever mode was active before the call.
  SetDrawMode(CopyPut);
}

void SetViewportRect(const Rect& r) { SetViewport(r.x1, r.y1, r.x2, r.y2, true); }

void GetViewportRect(Rect& r) {
  r = Rect{Graphics.viewportX1, Graphics.viewportY1, Graphics.viewportX2, Graphics.viewportY2};
}

void SetInnerViewport(const Rect& r) {
  Rect inner = r;
  // The origin must be read before the viewport changes; nested calls therefore add up their
  // offsets.
  MoveRect(Graphics.viewportX1, Graphics.viewportY1, inner);
  SetViewportRect(inner);
}

void FrameRect(const Rect& r) { Rectangle(r.x1, r.y1, r.x2, r.y2); }

// Sides combine by adding bits: 5 draws left and top.
void DrawRectSides(uint8_t sides, const Rect& r) {
  if (sides & 1) Line(r.x1, r.y1, r.x1, r.y2);
  if (sides & 2) Line(r.x2, r.y1, r.x2, r.y2);
  if (sides & 4) Line(r.x1, r.y1, r.x2, r.y1);
  if (sides & 8) Line(r.x1, r.y2, r.x2, r.y2);
}
