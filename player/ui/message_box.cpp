#include "player/ui/message_box.h"

#include <algorithm>

#include "player/base/graphics_state.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/ui/button.h"
#include "player/ui/layout.h"
#include "player/ui/static_text.h"
#include "player/ui/view.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

constexpr int16_t BoxWidth = 440;
// Room the lines leave on each side of the box.
constexpr int16_t LineMargin = 10;

bool LineEnd(char c) { return c == '\r' || c == '\f'; }

// Breaks every line of the text (lines end at characters 13 and 12) that is
// wider than width in the current font: at its last blank that lets the
// start fit, or, where no blank does, after the characters that fit (a long
// path). Returns the number of breaks made.
int BreakLongLines(std::string& text, int width) {
  int breaks = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !LineEnd(text[end])) ++end;
    if (TextWidth(std::string_view(text).substr(start, end - start)) <= width) {
      start = end + 1;
      continue;
    }
    // The longest start of the line that fits, at least one character.
    size_t fits = start + 1;
    while (fits < end && TextWidth(std::string_view(text).substr(start, fits + 1 - start)) <= width) ++fits;
    size_t blank = text.rfind(' ', fits);
    if (blank != std::string::npos && blank > start && blank <= fits) {
      text[blank] = '\r';
      start = blank + 1;
    } else {
      text.insert(fits, 1, '\r');
      start = fits + 1;
    }
    ++breaks;
  }
  return breaks;
}

}  // namespace

void MessageBox(const std::string& message) {
  ClearEvent(InputEvent);
  Rect saved;
  GetViewportRect(saved);
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);

  std::string text = message.substr(0, 255);
  int16_t lines = S16(1 + std::count(text.begin(), text.end(), '\r'));
  // Lines too wide for the box are broken inside it, each break a line more.
  const uint8_t previousFont = CurrentFont();
  SelectFont(DialogFont);
  lines = S16(lines + BreakLongLines(text, BoxWidth - 2 * LineMargin));
  if (previousFont != 0) SelectFont(previousFont);
  std::replace(text.begin(), text.end(), '\f', '\r');
  int16_t fh = Graphics.textHeight;
  int16_t height = S16(5 * fh + (fh + 2) * lines + MessageBottomMargin);

  Window* box = new Window(Rect{0, 0, BoxWidth, height}, OptionCentred);
  Button* ok = new Button({.command = CommandOk,
                           .alternativeCommand = CommandOk,
                           .helpContext = HelpMessageOk,
                           .bounds = Rect{S16(220 - MessageButtonHalfWidth), S16(height - fh - MessageBottomMargin),
                                          S16(220 + MessageButtonHalfWidth), S16(height - fh)},
                           .options = OptionTitle | OptionSelectable,
                           .title = "OK"});
  box->Insert(ok);
  box->MakeCurrent(ok);
  box->Insert(new StaticText(Point{220, S16(3 * fh)}, text));

  box->Draw();
  do {
    GetEvent();
    box->HandleEvent();
  } while (InputEvent.command != CommandCancel && InputEvent.command != CommandOk);

  box->Done(true);
  ClearEvent(InputEvent);
  SetViewportRect(saved);
}
