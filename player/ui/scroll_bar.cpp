#include "player/ui/scroll_bar.h"

#include "platform/dos/memory_arena.h"
#include "player/display/drawing.h"

namespace {

// Glyph codes of the arrow captions in the program's font.
const std::string UpArrowGlyph(1, '\x18');
const std::string DownArrowGlyph(1, '\x19');
const std::string RightArrowGlyph(1, '\x1A');
const std::string LeftArrowGlyph(1, '\x1B');

int16_t S16(int value) { return static_cast<int16_t>(value); }

Rect MakeRect(int x1, int y1, int x2, int y2) { return Rect{S16(x1), S16(y1), S16(x2), S16(y2)}; }

// The bar's own bounds: a vertical bar is exactly one arrow wide, a
// horizontal one exactly one arrow high.
Rect BarBounds(Rect r, uint16_t options) {
  if ((options & ScrollVertical) != 0) {
    r.x1 = S16(r.x2 - ArrowWidth);
  } else if ((options & ScrollHorizontal) != 0) {
    r.y1 = S16(r.y2 - ArrowHeight);
  }
  return r;
}

Button FirstArrowOf(const Rect& b, bool vertical) {
  if (vertical) return Button(260, 0, 260, MakeRect(b.x1, b.y1, b.x2, b.y1 + ArrowHeight), 0x2200, UpArrowGlyph, -1);
  return Button(265, 0, 265, MakeRect(b.x1, b.y1, b.x1 + ArrowWidth, b.y2), 0x2200, LeftArrowGlyph, -1);
}

Button SecondArrowOf(const Rect& b, bool vertical) {
  if (vertical) {
    return Button(261, 0, 261, MakeRect(b.x2 - ArrowWidth, b.y2 - ArrowHeight, b.x2, b.y2), 0x2200, DownArrowGlyph,
                  -1);
  }
  return Button(267, 0, 267, MakeRect(b.x2 - ArrowWidth, b.y1, b.x2, b.y2), 0x2200, RightArrowGlyph, -1);
}

Button ThumbOf(const Rect& b, bool vertical) {
  if (vertical) {
    return Button(264, 0, 264, MakeRect(b.x1, b.y1 + ArrowHeight + 1, b.x2, b.y1 + 2 * ArrowHeight + 1), 0x0200, {},
                  -1);
  }
  return Button(264, 0, 0, MakeRect(b.x1 + ArrowWidth + 1, b.y1, b.x1 + 2 * ArrowWidth + 1, b.y2), 0x0200, {}, -1);
}

}  // namespace

ScrollBar::ScrollBar(const Rect& barBounds, uint16_t barOptions)
    : firstArrow(FirstArrowOf(BarBounds(barBounds, barOptions), (barOptions & ScrollVertical) != 0)),
      secondArrow(SecondArrowOf(BarBounds(barBounds, barOptions), (barOptions & ScrollVertical) != 0)),
      thumb(ThumbOf(BarBounds(barBounds, barOptions), (barOptions & ScrollVertical) != 0)) {
  bounds = BarBounds(barBounds, barOptions);
  options = barOptions;
  kindFlags |= 0x40;
  if (Vertical()) {
    trackLength = S16((bounds.y2 - bounds.y1) - 3 * ArrowHeight - 2);
    pageAreas[0].command = 263;
    pageAreas[1].command = 262;
  } else {
    trackLength = S16((bounds.x2 - bounds.x1) - 3 * ArrowWidth - 2);
    pageAreas[0].command = 266;
    pageAreas[1].command = 268;
  }
  backgroundSize = static_cast<uint16_t>(ImageBufferSize(0, 0, ArrowWidth, ArrowHeight));
  background = static_cast<uint8_t*>(AllocateMemory(backgroundSize));
  scale = Real6::FromInt(1);
  PlacePageAreas();
}

ScrollBar::~ScrollBar() {
  if (background != nullptr) FreeMemory(background, backgroundSize);
}

void ScrollBar::SetParams(int16_t newMaximum, int16_t newValue, int16_t newPageStep) {
  maximum = newMaximum;
  // A maximum of 0 gives a scale of 0 (the division yields zero), so the thumb stays at 0.
  scale = Real6::FromInt(trackLength) / Real6::FromInt(maximum);
  value = newValue;
  thumbOffset = S16((Real6::FromInt(value) * scale).Round());
  thumbOffsetReal = Real6::FromInt(thumbOffset);
  pageStep = newPageStep;
  PlaceThumb();
  PlacePageAreas();
}

void ScrollBar::PlaceThumb() {
  if (thumbOffset < 0) thumbOffset = 0;
  if (thumbOffset > trackLength) thumbOffset = trackLength;
  Rect& t = thumb.bounds;
  if (Vertical()) {
    int top = firstArrow.bounds.y2 + thumbOffset + 1;
    t = MakeRect(t.x1, top, t.x2, top + ArrowHeight);
  } else {
    int left = firstArrow.bounds.x2 + thumbOffset + 1;
    t = MakeRect(left, t.y1, left + ArrowWidth, t.y2);
  }
}

void ScrollBar::PlacePageAreas() {
  const Rect& b = bounds;
  if (Vertical()) {
    pageAreas[0].area = MakeRect(b.x1 + 4, firstArrow.bounds.y2, b.x2 - 4, thumb.bounds.y1);
    pageAreas[1].area = MakeRect(b.x1 + 4, thumb.bounds.y2, b.x2 - 4, secondArrow.bounds.y1);
  } else {
    pageAreas[0].area = MakeRect(firstArrow.bounds.x2, b.y1 + BevelWidth, thumb.bounds.x1, b.y2 - BevelWidth);
    pageAreas[1].area = MakeRect(thumb.bounds.x2, b.y1 + BevelWidth, secondArrow.bounds.x1, b.y2 - BevelWidth);
  }
}
