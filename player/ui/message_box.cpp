/*
 * Runs a modal box on top of the current screen. The viewport is saved and widened to the full
 * screen, a centred window gets its button and text, and a private event loop feeds the window
 * until an OK or Cancel command stands in the event record. That command is cleared and the
 * viewport restored before returning.
 */
#include "player/ui/message_box.h"

#include <algorithm>

#include "player/base/graphics_state.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/ui/button.h"
#include "player/ui/layout.h"
#include "player/ui/static_text.h"
#include "player/ui/view.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

}  // namespace

void MessageBox(const std::string& message) {
  ClearEvent(InputEvent);
  Rect saved;
  GetViewportRect(saved);
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);

  std::string text = message.substr(0, 255);
  // Counted before form feeds become carriage returns, so "a\rb\fc" gives lines = 2 although three
  // are drawn.
  int16_t lines = S16(1 + std::count(text.begin(), text.end(), '\r'));
  std::replace(text.begin(), text.end(), '\f', '\r');
  int16_t fh = Graphics.textHeight;
  // With a text height of 16, one line and a margin of 22 this is 80 + 18 + 22 = 120, and the
  // button spans 82 to 104.
  int16_t height = S16(5 * fh + (fh + 2) * lines + MessageBottomMargin);

  Window* box = new Window(Rect{0, 0, 440, height}, OptionCentred);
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
