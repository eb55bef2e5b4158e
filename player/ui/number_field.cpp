/*
 * Edits a string of digits and keeps a real number in step with it. A key goes through HandleEvent
 * to EditByKey, which changes the text, the cursor or the scroll position; then the field is
 * redrawn, the text parsed again, and a changed value announced by turning the event into a
 * broadcast. cursorPosition and firstVisible are 1-based indexes into the text while cursorX is
 * the matching pixel, so an edit has to move them together. The cursor is drawn in XOR and must be
 * hidden before cursorX changes.
 */
#include "player/ui/number_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/graphics/graphics.h"
#include "player/base/graphics_state.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/mouse.h"
#include "player/ui/beep.h"
#include "player/input/key_codes.h"
#include "player/ui/layout.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

// Scroll marks: text cut off on the left, on the right.
constexpr char GlyphLeftTriangle = 17, GlyphRightTriangle = 16;

// The text as a decimal number (0 for an empty text).
Real6 DecimalValue(const std::string& digits) {
  double number = 0;
  // Each digit shifts the earlier ones up a decimal place: "42" gives 4, then 4 * 10 + 2. Only
  // digits may reach this loop, since other characters would be added as numbers too.
  for (char c : digits) number = number * 10 + (c - '0');
  return Real6::FromDouble(number);
}

// The value as the field writes it: rounded, at least width digits, with
// zeros in front in place of the spaces of a right-aligned number.
std::string PaddedText(Real6 value, uint8_t width) {
  // Beyond the 32-bit range as well: the real's 39-bit mantissa holds more.
  char written[64];
  std::snprintf(written, sizeof written, "%.0f", std::round(value.ToDouble()));
  std::string digits = written;
  // A value of 42 with width 4 becomes "  42" and then "0042". A number longer than width keeps
  // all its digits.
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  std::replace(digits.begin(), digits.end(), ' ', '0');
  return digits;
}

}  // namespace

NumberField::NumberField(const Rect& fieldBounds, uint8_t lengthLimit, Real6, Real6 maximum)
    : maximumLength(lengthLimit), maximumValue(maximum) {
  bounds = fieldBounds;
  textX = S16(bounds.x1 + 10);
  int16_t cx;
  RectCentre(cx, centreY, bounds);
  options = OptionSelectable;
  // Ten pixels stay free on each side of the text; the scroll marks are drawn in these margins.
  visibleWidth = S16(bounds.x2 - bounds.x1 - 20);
  cursorX = textX;
  command = CommandNumberField;
}

int16_t NumberField::CharWidth(int16_t position) const {
  // The zero past the end matters to ScrollToCursor: a cursor behind the last character needs no
  // room for a following one.
  if (position < 1 || position > static_cast<int16_t>(text.size())) return 0;
  return static_cast<int16_t>(TextWidth(std::string_view(text).substr(position - 1, 1)));
}

void NumberField::SetText(const std::string& newText) {
  text = newText.substr(0, 255);
  cursorPosition = 1;
  cursorX = textX;
  firstVisible = 1;
  visibleText = text;
  hiddenOnRight = 0;
  // Drops characters from the end until the rest fits. In a field too narrow for one character
  // this ends with an empty visible text.
  while (!visibleText.empty() && TextWidth(visibleText) > visibleWidth) {
    visibleText.pop_back();
    ++hiddenOnRight;
  }
  redrawNeeded = true;
}

void NumberField::RecomputeVisible() {
  redrawNeeded = true;
  // Deleting can leave firstVisible beyond the end of the text, where substr could throw, so that
  // case gives an empty string.
  visibleText = firstVisible <= text.size() ? text.substr(firstVisible - 1) : std::string();
  hiddenOnRight = 0;
  while (!visibleText.empty() && TextWidth(visibleText) > visibleWidth) {
    visibleText.pop_back();
    ++hiddenOnRight;
  }
}

void NumberField::LoadReal(Real6 newValue) {
  // The value is stored as given; only the text is rounded.
  value = newValue;
  SetText(PaddedText(value, maximumLength));
}

void NumberField::LoadValue(const uint8_t* buffer) { LoadReal(Real6::FromBytes(buffer)); }

void NumberField::StoreValue(uint8_t* buffer) { value.ToBytes(buffer); }

uint16_t NumberField::ValueSize() const { return 6; }

void NumberField::Draw() {
  FillRectColour(LightColour, bounds);
  SetDrawColour(FrameColour);
  FrameRect(bounds);
  redrawNeeded = true;
  // The fill has already wiped the cursor. If the flag stayed true, ShowCursor would do nothing
  // and the field would be left without one.
  cursorShown = false;
  DrawFieldText();
}

void NumberField::DrawFieldText() {
  if (!redrawNeeded) return;
  HideMouse();
  Rect inner = bounds;
  GrowRect(-1, -1, inner);
  // This also paints over a cursor on the screen, so callers hide it or reset cursorShown first.
  FillRectColour(LightColour, inner);
  SetDrawColour(HasOption(OptionDisabled) ? FaceColour : FrameColour);
  SetTextAlign(LeftText, CenterText);
  DrawText(visibleText, textX, centreY);
  if (firstVisible > 1) DrawText(std::string_view(&GlyphLeftTriangle, 1), S16(textX - 8), centreY);
  if (hiddenOnRight > 0) {
    DrawText(std::string_view(&GlyphRightTriangle, 1), S16(textX + visibleWidth + 3), centreY);
  }
  if (IsCurrent()) ShowCursor();
  ShowMouse();
  redrawNeeded = false;
}

void NumberField::ToggleCursor() {
  // Lines, not bars: only lines are drawn in XOR.
  HideMouse();
  SetDrawColour(LightColour);
  SetDrawMode(XorPut);
  int16_t top = S16(bounds.y1 + BevelWidth), bottom = S16(bounds.y2 - BevelWidth);
  // Two adjacent lines make the cursor two pixels wide. A second call erases it only if cursorX,
  // the bounds and the pixels beneath are still the same.
  Line(cursorX - 1, top, cursorX - 1, bottom);
  Line(cursorX, top, cursorX, bottom);
  SetDrawMode(CopyPut);
  ShowMouse();
}

void NumberField::ShowCursor() {
  // A disabled field takes no typing and shows no cursor.
  if (cursorShown || HasOption(OptionDisabled)) return;
  ToggleCursor();
  cursorShown = true;
}

void NumberField::HideCursor() {
  if (!cursorShown) return;
  ToggleCursor();
  cursorShown = false;
}

void NumberField::ShowFocus() { ShowCursor(); }

void NumberField::HideFocus() { HideCursor(); }

// The first visible character is an 8-bit index: it stops at 255, also in a
// field too narrow for a single character.
void NumberField::ScrollToCursor() {
  // With visibleWidth 40 and characters of 8 pixels, a cursor 40 pixels in and standing before a
  // character gives 40 > 32, so one character scrolls out and the cursor moves back to 32.
  while (cursorX - textX > visibleWidth - CharWidth(cursorPosition) && firstVisible < cursorPosition &&
         firstVisible < 255) {
    int16_t scrolledOut = CharWidth(firstVisible);
    ++firstVisible;
    RecomputeVisible();
    cursorX = S16(cursorX - scrolledOut);
  }
}

void NumberField::HandleMouse() {
  HideCursor();
  int16_t sum = textX;
  size_t reached = 0;
  // Stops at the first character edge at or beyond the click, so a click inside a character puts
  // the cursor after it. With textX 100, 8-pixel characters and a click at 110, sum goes to 108
  // and 116 and two characters are passed.
  while (reached < visibleText.size() && sum < InputEvent.x) {
    sum = S16(sum + TextWidth(std::string_view(visibleText).substr(reached, 1)));
    ++reached;
  }
  cursorPosition = S16(firstVisible + reached);
  cursorX = sum;
  ShowCursor();
}

void NumberField::EditByKey(int16_t key) {
  int16_t length = static_cast<int16_t>(text.size());
  if (key >= '0' && key <= '9') {
    if (length >= maximumLength) {
      Beep(BeepRefusal);
      return;
    }
    text.insert(static_cast<size_t>(cursorPosition - 1), 1, static_cast<char>(key));
    ++cursorPosition;
    // cursorPosition has already moved on, so the character before it is the one just inserted.
    cursorX = S16(cursorX + CharWidth(cursorPosition - 1));
    RecomputeVisible();
    ScrollToCursor();
    return;
  }
  switch (key) {
    case KeyEnter:
      // Enter leaves the text alone. If the text still parses to the stored value, HandleEvent
      // returns before its broadcast and the OK command stays in the record.
      InputEvent.kind = EventCommand;
      InputEvent.command = CommandOk;
      return;
    case KeyBackspace:
      if (cursorPosition >= 2) {
        --cursorPosition;
        // The width has to be read before the erase, while the character is still in the text.
        cursorX = S16(cursorX - CharWidth(cursorPosition));
        text.erase(static_cast<size_t>(cursorPosition - 1), 1);
        RecomputeVisible();
        // The cursor stood at the left edge and the deleted character was hidden to its left. The
        // view steps back by one and the cursor stays at the edge.
        if (cursorX < textX) {
          if (firstVisible > 1) --firstVisible;
          RecomputeVisible();
          cursorX = textX;
        }
      }
      return;
    case KeyHome:
    case KeyPgUp:
      cursorPosition = 1;
      cursorX = textX;
      if (firstVisible > 1 || hiddenOnRight > 0) {
        firstVisible = 1;
        RecomputeVisible();
      }
      return;
    case KeyLeft:
    case KeyUp:
      if (cursorPosition >= 2) {
        --cursorPosition;
        // At the left edge the text scrolls under a cursor that stays put; elsewhere the cursor
        // itself moves.
        if (cursorX == textX) {
          if (firstVisible > 1) --firstVisible;
          RecomputeVisible();
        } else {
          cursorX = S16(cursorX - CharWidth(cursorPosition));
        }
      }
      return;
    case KeyRight:
    case KeyDown:
      if (cursorPosition <= length) {
        ++cursorPosition;
        cursorX = S16(cursorX + CharWidth(cursorPosition - 1));
        ScrollToCursor();
      }
      return;
    case KeyEnd:
    case KeyPgDn:
      if (cursorPosition <= length) {
        cursorPosition = S16(length + 1);
        // Scrolls one character at a time until nothing is cut off on the right, so the end of the
        // text is in view before cursorX is measured from it.
        while (hiddenOnRight > 0 && firstVisible < 255) {
          ++firstVisible;
          RecomputeVisible();
        }
        cursorX = S16(textX + TextWidth(visibleText));
      }
      return;
    case KeyDel:
      if (cursorPosition <= length) {
        text.erase(static_cast<size_t>(cursorPosition - 1), 1);
        RecomputeVisible();
      }
      return;
    default:
      return;  // the rest of the cursor block is taken and does nothing
  }
}

void NumberField::HandleEvent() {
  if (HasOption(OptionDisabled)) return;
  if (InputEvent.kind == EventMouse) {
    if (InputEvent.mouseAction == MouseLeftDown) HandleMouse();
    else if (InputEvent.mouseAction == MouseMiddleDown) MakeCommandEvent(CommandHelp, this, helpContext);
    return;
  }
  if (InputEvent.kind != EventKey || InputEvent.ctrl != 0 || InputEvent.alt != 0) return;
  int16_t key = InputEvent.key;
  bool taken = key == KeyBackspace || key == KeyEnter || (key >= '0' && key <= '9') ||
               (key >= KeyHome && key <= KeyDel);
  if (!taken) {
    Beep(BeepRefusal);
    return;
  }
  if (!IsCurrent()) return;
  HideCursor();
  Real6 before = value;
  EditByKey(key);
  DrawFieldText();
  ShowCursor();
  Real6 typed = DecimalValue(text);
  if (typed == before) return;
  // With a maximum of 255, a typed 256 is replaced by 255. LoadReal rewrites the text and puts the
  // cursor at the start, which is why the whole field is drawn again. The broadcast below is sent
  // in this case too.
  if (maximumValue < typed) {
    LoadReal(maximumValue);
    Draw();
    Beep(BeepRefusal);
  } else {
    value = typed;
  }
  InputEvent.kind = EventBroadcast;
  InputEvent.command = command;
  InputEvent.infoPointer = this;
}
