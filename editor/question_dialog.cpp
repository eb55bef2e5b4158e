/*
 * Shows a modal question and returns the command that ended it. The constructor sizes the dialog
 * from the line count of the text and gives the buttons consecutive commands. While the dialog
 * runs, HandleEvent turns Alt with a hot letter into that button's command and leaves other events
 * to the base class. AskQuestion widens the viewport to the full screen for that time and then
 * puts the caller's back.
 */
#include "editor/question_dialog.h"

#include <algorithm>

#include "player/base/graphics_state.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/ui/button.h"
#include "player/ui/hot_keys.h"
#include "player/ui/static_text.h"
#include "player/ui/view.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

constexpr int16_t DialogWidth = 440;
constexpr int16_t ButtonWidth = 110, ButtonGap = 20, ButtonHeight = 28;

class QuestionDialog : public Dialog {
 public:
  QuestionDialog(const std::string& dialogTitle, const std::string& text, const std::vector<std::string>& titles,
                 uint16_t context)
      : Dialog(Rect{0, 0, DialogWidth, Height(text)}, OptionCentred, dialogTitle) {
    helpContext = context;
    int16_t fh = Graphics.textHeight;
    int16_t lines = S16(1 + std::count(text.begin(), text.end(), '\r'));
    Insert(new StaticText(Point{S16(DialogWidth / 2), S16(2 * fh + (fh + 2) * lines / 2 + 10)}, text));
    int16_t count = S16(titles.size());
    // Centres the row: two buttons start at (440 - 220 - 20) / 2 = 100, three at 35; four would
    // start at -30, outside the dialog.
    int16_t x = S16((DialogWidth - count * ButtonWidth - (count - 1) * ButtonGap) / 2);
    int16_t y = S16(bounds.y2 - bounds.y1 - ButtonHeight - 14);
    Button* first = nullptr;
    for (int16_t i = 0; i < count; ++i) {
      // Commands count up from CommandOk, so the answer tells the caller the button's index.
      auto* button = new Button({.command = static_cast<uint16_t>(CommandOk + i),
                                 .alternativeCommand = 0,
                                 .helpContext = context,
                                 .bounds = Rect{x, y, S16(x + ButtonWidth), S16(y + ButtonHeight)},
                                 .options = OptionSelectable | OptionTitle,
                                 .title = titles[static_cast<size_t>(i)]});
      Insert(button);
      buttons.push_back(button);
      if (first == nullptr) first = button;
      x = S16(x + ButtonWidth + ButtonGap);
    }
    MakeCurrent(first);
  }

 void HandleEvent() override {
    // Alt and a button's hot letter fire it.
    if (InputEvent.kind == EventKey && InputEvent.alt != 0) {
      for (Button* button : buttons) {
        // The first match wins, and the return keeps the event from the base handler in this call.
        if (HotKeyCode(button->Title()) == InputEvent.key) {
          MakeCommandEvent(button->Command(), button, 0);
          return;
        }
      }
    }
    Dialog::HandleEvent();
  }

 private:
  // Static because it runs in the base initialiser, before the members exist. Two lines at text
  // height 16 give 48 + 36 + 28 + 40 = 152.
  static int16_t Height(const std::string& text) {
    int16_t fh = Graphics.textHeight;
    int16_t lines = S16(1 + std::count(text.begin(), text.end(), '\r'));
    return S16(3 * fh + (fh + 2) * lines + ButtonHeight + 40);
  }

  std::vector<Button*> buttons;  // owned by the dialog, in their order
};

}  // namespace

uint16_t AskQuestion(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                     uint16_t helpContext) {
  Rect saved;
  GetViewportRect(saved);
  SetViewport(0, 0, Graphics.largestX, Graphics.largestY, true);
  auto* dialog = new QuestionDialog(title, text, buttons, helpContext);
  uint16_t answer = dialog->ExecuteModal(dialog);
  dialog->Done(true);
  // Drops the last event so that the caller does not act on it too.
  ClearEvent(InputEvent);
  SetViewportRect(saved);
  return answer;
}
