#include "player/ui/scroll_bar.h"

#include "platform/dos/memory_arena.h"
#include "platform/graphics/graphics.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/mouse.h"
#include "player/ui/layout.h"
#include "player/ui/press_repeat.h"
#include "player/ui/view_drawing.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

Rect MakeRect(int x1, int y1, int x2, int y2) { return Rect{S16(x1), S16(y1), S16(x2), S16(y2)}; }

std::string Glyph(uint8_t code) { return std::string(1, static_cast<char>(code)); }

// The bar's own bounds: a vertical bar is exactly one arrow wide, a
// horizontal one exactly one arrow high.
Rect BarBounds(Rect r, uint16_t options) {
  // The right or bottom edge stays and the opposite one moves. With ArrowWidth 20, a vertical bar
  // given x from 100 to 150 becomes 130 to 150.
  if ((options & OptionVerticalBar) != 0) {
    r.x1 = S16(r.x2 - ArrowWidth);
  } else if ((options & OptionHorizontalBar) != 0) {
    r.y1 = S16(r.y2 - ArrowHeight);
  }
  return r;
}

// The arrows fire on the press itself, so holding one keeps scrolling.
constexpr uint16_t ArrowOptions = OptionFireOnPress | OptionTitle;

Button FirstArrowOf(const Rect& b, bool vertical) {
  if (vertical) {
    return Button({.command = CommandScrollUp,
                   .helpContext = CommandScrollUp,
                   .bounds = MakeRect(b.x1, b.y1, b.x2, b.y1 + ArrowHeight),
                   .options = ArrowOptions,
                   .title = Glyph(GlyphUpArrow)});
  }
  return Button({.command = CommandScrollLeft,
                 .helpContext = CommandScrollLeft,
                 .bounds = MakeRect(b.x1, b.y1, b.x1 + ArrowWidth, b.y2),
                 .options = ArrowOptions,
                 .title = Glyph(GlyphLeftArrow)});
}

Button SecondArrowOf(const Rect& b, bool vertical) {
  if (vertical) {
    return Button({.command = CommandScrollDown,
                   .helpContext = CommandScrollDown,
                   .bounds = MakeRect(b.x2 - ArrowWidth, b.y2 - ArrowHeight, b.x2, b.y2),
                   .options = ArrowOptions,
                   .title = Glyph(GlyphDownArrow)});
  }
  return Button({.command = CommandScrollRight,
                 .helpContext = CommandScrollRight,
                 .bounds = MakeRect(b.x2 - ArrowWidth, b.y1, b.x2, b.y2),
                 .options = ArrowOptions,
                 .title = Glyph(GlyphRightArrow)});
}

Button ThumbOf(const Rect& b, bool vertical) {
  if (vertical) {
    // One pixel behind the first arrow is where PlaceThumb puts the thumb for offset 0, so the bar
    // starts out consistent with a value of 0.
    return Button({.command = CommandThumb,
                   .helpContext = CommandThumb,
                   .bounds = MakeRect(b.x1, b.y1 + ArrowHeight + 1, b.x2, b.y1 + 2 * ArrowHeight + 1),
                   .options = OptionTitle});
  }
  return Button({.command = CommandThumb,
                 .bounds = MakeRect(b.x1 + ArrowWidth + 1, b.y1, b.x1 + 2 * ArrowWidth + 1, b.y2),
                 .options = OptionTitle});
}

}  // namespace

// The three buttons are built before the constructor body assigns bounds, so each works out the
// bar's rectangle from the parameters.
ScrollBar::ScrollBar(const Rect& barBounds, uint16_t barOptions)
    : firstArrow(FirstArrowOf(BarBounds(barBounds, barOptions), (barOptions & OptionVerticalBar) != 0)),
      secondArrow(SecondArrowOf(BarBounds(barBounds, barOptions), (barOptions & OptionVerticalBar) != 0)),
      thumb(ThumbOf(BarBounds(barBounds, barOptions), (barOptions & OptionVerticalBar) != 0)) {
  bounds = BarBounds(barBounds, barOptions);
  options = barOptions;
  kindFlags |= KindReceivesBroadcasts;
  if (Vertical()) {
    // Two arrows and the thumb take three arrow heights, and a pixel is kept free at each end of
    // the thumb's travel. A bar 200 high with arrows of 18 leaves 200 - 54 - 2 = 144 pixels.
    trackLength = S16((bounds.y2 - bounds.y1) - 3 * ArrowHeight - 2);
    pageAreas[0].command = CommandPageUp;
    pageAreas[1].command = CommandPageDown;
  } else {
    trackLength = S16((bounds.x2 - bounds.x1) - 3 * ArrowWidth - 2);
    pageAreas[0].command = CommandPageLeft;
    pageAreas[1].command = CommandPageRight;
  }
  // The thumb has the size of an arrow button, so one image of that size holds what lies beneath
  // it.
  backgroundSize = static_cast<uint16_t>(ImageBufferSize(0, 0, ArrowWidth, ArrowHeight));
  background = static_cast<uint8_t*>(AllocateMemory(backgroundSize));
  scale = Real6::FromInt(1);
  PlacePageAreas();
}

ScrollBar::~ScrollBar() { FreeBackground(); }

void ScrollBar::FreeBackground() {
  // Both Done and the destructor come here; the null pointer makes the second call do nothing.
  if (background != nullptr) FreeMemory(background, backgroundSize);
  background = nullptr;
}

void ScrollBar::Done(bool free) {
  FreeBackground();
  View::Done(free);
}

void ScrollBar::SetParams(int16_t newMaximum, int16_t newValue, int16_t newPageStep) {
  maximum = newMaximum;
  // A maximum of 0 gives a scale of 0 (the division yields zero), so the thumb stays at 0.
  scale = Real6::FromInt(trackLength) / Real6::FromInt(maximum);
  value = newValue;
  // With a track of 144 pixels and a maximum of 12 the scale is 12, so a value of 3 puts the thumb
  // at offset 36.
  thumbOffset = S16((Real6::FromInt(value) * scale).Round());
  thumbOffsetReal = Real6::FromInt(thumbOffset);
  pageStep = newPageStep;
  // The thumb has to be placed first, since the page areas end at its edges. Nothing is drawn
  // here; Draw shows the new position.
  PlaceThumb();
  PlacePageAreas();
}

void ScrollBar::PlaceThumb() {
  // Holds the thumb between the arrows whatever offset a drag or a loaded value has produced.
  if (thumbOffset < 0) thumbOffset = 0;
  if (thumbOffset > trackLength) thumbOffset = trackLength;
  const Rect& t = thumb.Bounds();
  if (Vertical()) {
    int top = firstArrow.Bounds().y2 + thumbOffset + 1;
    thumb.SetBounds(MakeRect(t.x1, top, t.x2, top + ArrowHeight));
  } else {
    int left = firstArrow.Bounds().x2 + thumbOffset + 1;
    thumb.SetBounds(MakeRect(left, t.y1, left + ArrowWidth, t.y2));
  }
}

void ScrollBar::PlacePageAreas() {
  const Rect& b = bounds;
  const Rect& t = thumb.Bounds();
  if (Vertical()) {
    // The first area reaches from the first arrow to the thumb and the second from the thumb to
    // the other arrow, so both must be recomputed after each move of the thumb.
    pageAreas[0].area = MakeRect(b.x1 + 4, firstArrow.Bounds().y2, b.x2 - 4, t.y1);
    pageAreas[1].area = MakeRect(b.x1 + 4, t.y2, b.x2 - 4, secondArrow.Bounds().y1);
  } else {
    pageAreas[0].area = MakeRect(firstArrow.Bounds().x2, b.y1 + BevelWidth, t.x1, b.y2 - BevelWidth);
    pageAreas[1].area = MakeRect(t.x2, b.y1 + BevelWidth, secondArrow.Bounds().x1, b.y2 - BevelWidth);
  }
}

void ScrollBar::Draw() {
  if (HasOption(OptionDisabled)) {
    FillRectColour(Owner() != nullptr ? Owner()->BackgroundColour() : FaceColour, bounds);
    return;
  }
  DrawBody();
  const Rect& t = thumb.Bounds();
  if (background != nullptr) GetImage(t.x1, t.y1, t.x2, t.y2, background);
  thumb.Draw();
}

void ScrollBar::DrawBody() {
  FillRectColour(FaceColour, bounds);
  SetDrawColour(FrameColour);
  FrameRect(bounds);
  Rect track = bounds;
  if (Vertical()) {
    GrowRect(-3, 0, track);
  } else {
    GrowRect(0, S16(-(BevelWidth + 1)), track);
  }
  FillRectColour(LightColour, track);
  SetDrawColour(FrameColour);
  FrameRect(track);
  firstArrow.Draw();
  secondArrow.Draw();
}

void ScrollBar::StartDrag() {
  const Rect& t = thumb.Bounds();
  grabX = InputEvent.x;
  grabY = InputEvent.y;
  dragging = true;
  options |= OptionPreProcess;
  // How far the grab point lies inside the thumb, so that the thumb cannot
  // leave the track.
  uint8_t a = static_cast<uint8_t>(InputEvent.y - t.y1 + 1);
  uint8_t b = static_cast<uint8_t>(t.y2 - InputEvent.y + 1);
  uint8_t c = static_cast<uint8_t>(InputEvent.x - t.x1 + 1);
  uint8_t d = static_cast<uint8_t>(t.x2 - InputEvent.x + 1);
  if (Vertical()) {
    // If the thumb spans 100 to 118 and is grabbed at 105, a is 6 and b is 14. The pointer may
    // then come no nearer than 6 pixels to the first arrow and 14 to the second, which leaves the
    // thumb one pixel short of either.
    LimitMouse(MakeRect(bounds.x1 + c, firstArrow.Bounds().y2 + a, bounds.x2 - d, secondArrow.Bounds().y1 - b));
  } else {
    LimitMouse(MakeRect(firstArrow.Bounds().x2 + c, bounds.y1 + a, secondArrow.Bounds().x1 - d, bounds.y2 - b));
  }
}

int16_t ScrollBar::RequestedChange() const {
  switch (InputEvent.command) {
    case CommandScrollBy:
      // The amount travels as an unsigned 16-bit number and is signed again here: 65535 means one
      // step back.
      return static_cast<int16_t>(InputEvent.info2);
    case CommandScrollUp:
    case CommandScrollLeft:
      return -1;
    case CommandScrollDown:
    case CommandScrollRight:
      return 1;
    case CommandPageUp:
    case CommandPageLeft:
      return S16(-pageStep);
    case CommandPageDown:
    case CommandPageRight:
      return pageStep;
    default:
      return 0;
  }
}

int16_t ScrollBar::ChangeValue(int16_t change) {
  // The sum is taken beyond 16 bits so that a large request clamps instead of
  // wrapping round.
  int sum = value + change;
  if (sum > 0 && sum < maximum) {
    value = S16(sum);
    thumbOffsetReal = thumbOffsetReal + Real6::FromInt(change) * scale;
    thumbOffset = S16(thumbOffsetReal.Round());
  } else if (sum == 0 || sum == maximum) {
    value = S16(sum);
    thumbOffsetReal = Real6::FromInt(value) * scale;
    thumbOffset = S16(thumbOffsetReal.Round());
  } else if (sum < 0) {
    thumbOffset = 0;
    thumbOffsetReal = Real6::FromInt(0);
    change = S16(-value);
    value = 0;
  } else {
    // The end of the track, or its start when there is nothing to scroll
    // (maximum 0), where the value leaves the thumb.
    thumbOffset = maximum > 0 ? trackLength : 0;
    thumbOffsetReal = Real6::FromInt(thumbOffset);
    change = S16(maximum - value);
    value = maximum;
  }
  return change;
}

int16_t ScrollBar::MoveThumb(int16_t drag, bool released) {
  thumbOffset = S16(thumbOffset + drag);
  thumbOffsetReal = thumbOffsetReal + Real6::FromInt(drag);
  // Without the reporting option the thumb follows the mouse but the value waits for the release.
  if (!HasOption(OptionReportWhileDragging) && !released) return 0;
  // The value whose thumb position lies nearest: n - 1 is the number of
  // whole units below the offset less half a unit.
  Real6 half = scale / Real6::FromInt(2);
  Real6 offset = Real6::FromInt(thumbOffset);
  // With a scale of 12 and an offset of 40, (40 - 6) / 12 truncates to 2 and the step below makes
  // it 3, whose own position is 36. An offset of 5 is not above half a unit and stays at 0.
  int32_t n = ((offset - half) / scale).Trunc();
  if (offset > half) ++n;
  // With a maximum of 0 the scale is 0 and every offset would give 1.
  if (n > maximum) n = maximum;
  if (n < 0) n = 0;
  if (n == value) return 0;
  int16_t change = S16(n - value);
  value = S16(n);
  InputEvent.kind = EventCommand;
  if (Vertical()) {
    // A drag is reported as a page command in its direction. The distance is not one page but the
    // change that HandleEvent writes to info2.
    InputEvent.command = change < 0 ? CommandPageUp : CommandPageDown;
  } else {
    InputEvent.command = change < 0 ? CommandPageLeft : CommandPageRight;
  }
  return change;
}

void ScrollBar::RedrawThumb() {
  HideMouse();
  const Rect& t = thumb.Bounds();
  // Without the saved background (no memory for it) the bar is drawn again
  // under the thumb's old place.
  if (background != nullptr) {
    PutImage(t.x1, t.y1, background, CopyPut);
  } else {
    DrawBody();
  }
  PlaceThumb();
  if (dragging) {
    SunkenFace(thumb.Bounds());
  } else {
    thumb.Draw();
  }
  PlacePageAreas();
  ShowMouse();
}

void ScrollBar::HandleEvent() {
  uint8_t action = InputEvent.mouseAction;
  if (InputEvent.kind == EventKey || HasOption(OptionDisabled)) return;
  if (action == MouseMiddleDouble || action == MouseMiddleDown || action == MouseMiddleUp) return;
  if (action == MouseRightDouble || action == MouseRightDown || action == MouseRightUp) return;

  bool redraw = false;
  bool released = false;
  int16_t drag = 0;
  if (InputEvent.kind == EventMouse) {
    int16_t along = Vertical() ? InputEvent.y : InputEvent.x;
    int16_t grabAlong = Vertical() ? grabY : grabX;
    if (action == MouseLeftDown && !dragging && MouseInside(thumb.Bounds())) {
      // With nothing to scroll (maximum 0) the thumb stays where value 0 has it.
      if (maximum > 0) {
        StartDrag();
        redraw = true;
      }
    } else if (dragging && action == MouseLeftDown && (InputEvent.x != grabX || InputEvent.y != grabY)) {
      drag = S16(along - grabAlong);
      grabX = InputEvent.x;
      grabY = InputEvent.y;
      redraw = true;
    } else if (dragging && action == MouseLeftUp) {
      drag = S16(along - grabAlong);
      grabX = InputEvent.x;
      grabY = InputEvent.y;
      UnlimitMouse();
      dragging = false;
      options &= static_cast<uint16_t>(~OptionPreProcess);
      redraw = true;
      released = true;
    } else if (!dragging) {
      firstArrow.HandleEvent();
      secondArrow.HandleEvent();
      // A page area pages once for the press and, while the button is held
      // over it, again as the repeat comes due; the thumb moving under the
      // pointer ends the paging.
      for (const PageArea& page : pageAreas) {
        if (InputEvent.kind != EventMouse || action != MouseLeftDown || !MouseInside(page.area)) continue;
        if (!PressStepDue()) continue;
        InputEvent.kind = EventCommand;
        InputEvent.command = page.command;
      }
    }
  }

  // Only commands and broadcasts ask for a change: other events keep the
  // command field of an earlier event, which must not scroll again.
  int16_t change = InputEvent.kind == EventCommand || InputEvent.kind == EventBroadcast ? RequestedChange() : 0;
  // A change that the clamp cancels (the arrow held at the end) leaves the
  // thumb where it is, so it is not drawn again.
  if (change != 0) {
    change = ChangeValue(change);
    redraw = redraw || change != 0;
  }
  if (drag != 0 || released) {
    int16_t reported = MoveThumb(drag, released);
    if (reported != 0) change = reported;
  }
  if (redraw) RedrawThumb();
  if (change != 0) {
    InputEvent.info2 = static_cast<uint16_t>(change);
    InputEvent.infoPointer = this;
  } else {
    ClearEvent(InputEvent);
  }
}
