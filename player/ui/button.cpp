/*
 * Draws a push button raised or pressed and turns clicks and keys into commands. HandleEvent
 * routes a press inside the bounds to HandleMouse, a key for the current button to HandleKey, and
 * a release broadcast to Release. All of them read and rewrite the shared InputEvent, so the
 * outcome of a click is whatever InputEvent holds when HandleEvent returns. The pressed flag ties
 * drawing to handling: DrawPressed sets it, Release clears it, and Draw restores the pressed look
 * from it.
 */
#include "player/ui/button.h"

#include <algorithm>

#include "platform/dos/codepage.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/memory_arena.h"
#include "platform/dos/messages.h"
#include "platform/dos/text_screen.h"
#include "platform/graphics/graphics.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/icons.h"
#include "player/display/recolour.h"
#include "player/display/rect.h"
#include "player/input/events.h"
#include "player/input/key_bindings.h"
#include "player/input/key_codes.h"
#include "player/input/mouse.h"
#include "player/ui/layout.h"
#include "player/ui/press_repeat.h"
#include "player/ui/view_drawing.h"

namespace {

IconSet* buttonIcons = nullptr;

int16_t S16(int value) { return static_cast<int16_t>(value); }

// Mouse actions by button: 1, 4, 7 left; 2, 5, 8 right; 3, 6, 9 middle.
bool LeftAction(uint8_t action) { return action == MouseLeftDown || action == MouseLeftUp; }
bool RightAction(uint8_t action) { return action == MouseRightDown || action == MouseRightUp; }
// The two range tests need the press actions to be numbered without gaps, and the release actions
// likewise.
bool PressAction(uint8_t action) { return action >= MouseLeftDown && action <= MouseMiddleDown; }
bool ReleaseAction(uint8_t action) { return action >= MouseLeftUp && action <= MouseMiddleUp; }

}  // namespace

void SetButtonIcons(IconSet* icons) { buttonIcons = icons; }

// The cut to ButtonTitleLength counts the "~" marks too, so a title with a marked letter has room
// for two visible letters fewer. The inherited fields are assigned in the body because an
// initializer list cannot name members of a base class.
Button::Button(const ButtonSetup& setup)
    : alternativeCommand(setup.alternativeCommand),
      title(setup.title.substr(0, ButtonTitleLength)),
      iconNumber(setup.iconNumber) {
  command = setup.command;
  helpContext = setup.helpContext;
  bounds = setup.bounds;
  options = setup.options;
}

void Button::Draw() {
  RaisedFace(bounds);
  int16_t cx, cy;
  RectCentre(cx, cy, bounds);
  if (HasOption(OptionTitle)) {
    // The visible letters are centred, each "~" counted as 8 pixels.
    int16_t tildes = S16(std::count(title.begin(), title.end(), '~'));
    Rect r = bounds;
    r.x1 = S16(cx - 8 - TextWidth(title) / 2 + 4 * tildes);
    HotText(title, nullptr, r, CommandEnabled(command), false);
  }
  if (HasOption(OptionIcon) && buttonIcons != nullptr) {
    // Only the low byte is passed on, so NoIcon (-1) would select icon 255.
    DrawIcon(cx, S16(cy + 1), static_cast<uint8_t>(iconNumber & 0xFF), *buttonIcons);
  }
  if (!HasOption(OptionNoFocusMark) && IsCurrent()) ShowFocus();
  // This must come last: DrawPressed copies the title or icon from the screen, so they have to be
  // drawn already.
  if (pressed) DrawPressed();
}

void Button::DrawPressed() {
  // A refused press returns before the flag is set, so the button stays raised and later code sees
  // pressed as false. A middle press is not tested here.
  if (InputEvent.mouseAction == MouseLeftDown && !CommandEnabled(command)) return;
  if (InputEvent.mouseAction == MouseRightDown && !CommandEnabled(alternativeCommand)) return;
  pressed = true;
  Rect inner = bounds;
  GrowRect(-1, -1, inner);
  Rect content = inner;
  // The margins match the later shift of 2 columns and BevelWidth rows, so the moved image still
  // fits in the inner rectangle. A very small button can leave no content at all, hence the test
  // before allocating.
  GrowRect(-2, S16(-BevelWidth), content);
  // The content moves right and down with the face; without memory for its
  // image the face is drawn pressed without it.
  uint32_t size = 0;
  void* image = nullptr;
  if (content.x1 <= content.x2 && content.y1 <= content.y2) {
    size = static_cast<uint32_t>(ImageBufferSize(content.x1, content.y1, content.x2, content.y2));
    image = AllocateMemory(size);
  }
  if (image != nullptr) GetImage(content.x1, content.y1, content.x2, content.y2, image);
  HideMouse();
  FillRectColour(FaceColour, inner);
  Bevel(inner, 1, 1, ShadowColour, FaceColour);
  if (image != nullptr) PutImage(content.x1 + 2, content.y1 + BevelWidth, image, CopyPut);
  if (HasOption(OptionShadowWhilePressed)) ReplaceColourInRect(bounds, FaceColour, ShadowColour);
  ShowMouse();
  // The size is kept from the allocation because FreeMemory needs it again.
  if (image != nullptr) FreeMemory(image, size);
}

void Button::Release() {
  // The flag has to be cleared before Draw, which would otherwise press the button in again.
  pressed = false;
  HideMouse();
  Draw();
  ShowMouse();
}

void Button::ShowFocus() { FocusMark(bounds, FrameColour); }

// The mark is erased by drawing it again in the colour behind it: the owner's background, or
// FaceColour without an owner.
void Button::HideFocus() { FocusMark(bounds, Owner() != nullptr ? Owner()->BackgroundColour() : FaceColour); }

void Button::HandleEvent() {
  switch (InputEvent.kind) {
    case EventMouse:
      if (MouseInside(bounds) && PressAction(InputEvent.mouseAction)) HandleMouse();
      break;
    case EventKey:
      if (IsCurrent()) HandleKey();
      break;
    case EventBroadcast:
      if (InputEvent.command == BroadcastReleaseButton && HasOption(OptionStaysPressed)) {
        TextWrite("\a");
        Release();
      }
      break;
    default:
      break;
  }
}

void Button::HandleMouse() {
  // A button that fires on the press fires once for it and, while it is
  // held, again only as the repeat comes due.
  if (HasOption(OptionFireOnPress) && !PressStepDue()) return;
  if (!HasOption(OptionFireOnPress)) {
    if (!pressed) DrawPressed();
    // GetEvent overwrites InputEvent, so other events that arrive while the button is held are
    // dropped here. Afterwards mouseAction is a release, which is why LeftAction and RightAction
    // accept both the down and the up action.
    do {
      GetEvent();
    } while (!ReleaseAction(InputEvent.mouseAction));
  }
  if (!HasOption(OptionStaysPressed) && pressed) Release();
  // The position is tested again because the pointer may have left the button while it was held;
  // letting go outside cancels the click.
  if (!MouseInside(bounds)) {
    if (pressed) Release();
    return;
  }
  uint8_t action = InputEvent.mouseAction;
  // Whatever is neither left nor right, such as the middle button, asks for help.
  uint16_t fired = LeftAction(action) ? command : RightAction(action) ? alternativeCommand : CommandHelp;
  InputEvent.command = fired;
  if (!CommandEnabled(fired)) {
    InputEvent.command = 0;
    return;
  }
  if (fired >= FirstRememberedCommand && fired <= LastRememberedCommand) InputEvent.info = fired;
  if (fired != CommandReleaseOnly) {
    MakeCommandEvent(fired, this, helpContext);
  } else {
    // CommandReleaseOnly is not passed on: the button is raised and the event is consumed.
    Release();
    ClearEvent(InputEvent);
  }
  // Buttons without OptionStaysPressed were raised above, so this concerns those with it: they
  // stay down only if their own command lies in the latching range, whichever mouse button was
  // used.
  if ((command < FirstLatchingCommand || command > LastLatchingCommand) && pressed) Release();
}

void Button::HandleKey() {
  if (InputEvent.key == KeyEnter || InputEvent.key == KeySpace) {
    if (!pressed) DrawPressed();
    InputEvent.kind = EventCommand;
    InputEvent.command = command;
    InputEvent.infoPointer = this;
    // Without the pause the pressed look would vanish at once.
    PauseMs(100);
    Release();
  } else if (InputEvent.key == KeyF1) {
    // F1 only flashes the button; the event remains a key event for other handlers.
    DrawPressed();
    Release();
  }
}

void InsertOkAndBackButtons(Window& window, const Rect& okBounds, const Rect& backBounds) {
  Button* ok = new Button({.command = CommandOk,
                           .alternativeCommand = 0,
                           .helpContext = HelpOkButton,
                           .bounds = okBounds,
                           .options = OptionSelectable | OptionTitle,
                           .title = "OK"});
  window.Insert(ok);
  // The pointer to the first button is kept just for this call; neither button is deleted here.
  window.MakeCurrent(ok);
  window.Insert(new Button({.command = CommandCancel,
                            .alternativeCommand = 0,
                            .helpContext = HelpBackButton,
                            .bounds = backBounds,
                            .options = OptionSelectable | OptionTitle,
                            .title = Utf8ToKamenicky(_("Zpět"))}));
}
