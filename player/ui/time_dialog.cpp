/*
 * Lets the user choose a slide's display time through a number field or three radio buttons and
 * writes each accepted change to the slide at once. The children report by command: HandleEvent
 * lets the window pass the event to them, then takes the field's value or the chosen mode from
 * what comes back. The slide's time is the shared state, and the display view reads it when drawn,
 * so the time must be set before the display is redrawn.
 */
#include "player/ui/time_dialog.h"

#include <cstring>

#include "platform/dos/codepage.h"
#include "platform/dos/messages.h"
#include "platform/dos/real6.h"
#include "platform/graphics/graphics.h"
#include "player/base/graphics_state.h"
#include "player/display/bitmap_text.h"
#include "player/display/drawing.h"
#include "player/display/rect.h"
#include "player/input/mouse.h"
#include "player/ui/button.h"
#include "player/ui/current_slide.h"
#include "player/ui/effect_names.h"
#include "player/ui/label.h"
#include "player/ui/layout.h"
#include "player/ui/number_field.h"
#include "player/ui/radio_buttons.h"

namespace {

int16_t S16(int value) { return static_cast<int16_t>(value); }

// Without a current slide the time reads as 0, which the dialog shows as no waiting.
uint8_t CurrentTime() {
  const SlideRecord* slide = CurrentSlide();
  return slide != nullptr ? slide->time : 0;
}

void SetCurrentTime(uint8_t time) {
  SlideRecord* slide = CurrentSlide();
  if (slide != nullptr) slide->time = time;
}

// Changes just the disabled bit and draws nothing; TakeMode redraws the field afterwards.
void Enable(View* view, bool enabled) {
  uint16_t options = view->Options();
  view->SetOptions(enabled ? options & ~OptionDisabled : options | OptionDisabled);
}

}  // namespace

TimeDisplay::TimeDisplay(const Rect& displayBounds) { bounds = displayBounds; }

void TimeDisplay::Draw() {
  FillRectColour(FaceColour, bounds);
  SetDrawColour(FrameColour);
  int16_t cx, cy;
  RectCentre(cx, cy, bounds);
  SetTextAlign(CenterText, CenterText);
  DrawText(TimeText(CurrentTime()), cx, cy);
}

TimeDialog::TimeDialog() : Dialog(Rect{95, 110, 435, 270}, 0, Utf8ToKamenicky(_("Čas vysvícení obrázku"))) {
  helpContext = HelpTimeDialog;
  uint8_t time = CurrentTime();
  // 0 selects the first mode, 255 the third, and a time such as 30 the second with the field
  // enabled.
  int16_t mode = time == 0 ? TimeModeNoWait : time == InfiniteTime ? TimeModeInfinite : TimeModeSeconds;
  display = new TimeDisplay(Rect{230, 57, 310, 77});
  Insert(display);
  field = new NumberField(Rect{150, 55, 200, 80}, 3, Real6::FromInt(1), Real6::FromInt(LongestTime));
  field->SetCommand(CommandTimeField);
  Insert(field);
  field->LoadReal(Real6::FromInt(time));
  int16_t fh = Graphics.textHeight, b = BevelWidth;
  // The label's bounds span a line of text centred on its row, so that a
  // click anywhere on its letters reaches it.
  fieldLabel = new Label(Rect{145, S16(45 - fh / 2), 145, S16(45 + fh / 2)},
                         Utf8ToKamenicky(_("Č~a~s v sekundách (1-250)")), field);
  Insert(fieldLabel);
  if (mode != TimeModeSeconds) Enable(field, false);
  // The list is built from its end, as NewItem takes the following item. The finished order must
  // match the mode numbers 1, 2 and 3.
  ItemNode* items = NewItem(Utf8ToKamenicky(_("N~e~konečný")), nullptr);
  items = NewItem(Utf8ToKamenicky(_("~N~astavit")), items);
  items = NewItem(Utf8ToKamenicky(_("~B~ez čekání")), items);
  modes = new RadioButtons(Rect{20, 55, 130, S16(55 + 3 * (fh + 2 * b) + 2 * b)}, items);
  Insert(modes);
  uint8_t value[2];
  std::memcpy(value, &mode, sizeof value);
  modes->LoadValue(value);
  modes->SetHelpContext(HelpTimeRadio);
  modes->SetCommand(CommandTimeRadio);
  InsertOkAndBackButtons(*this, Rect{150, 100, 210, 128}, Rect{230, 100, 290, 128});
}

void TimeDialog::TakeFieldValue() {
  Real6 v = field->Value();
  if (Real6::FromInt(LongestTime) < v) {
    v = Real6::FromInt(LongestTime);
    field->LoadReal(v);
    field->Draw();
  } else if (v < Real6::FromInt(1)) {
    v = Real6::FromInt(1);
    field->LoadReal(v);
    field->Draw();
  }
  // Trunc drops a fraction, so 2.7 becomes 2; after the limits above the number fits in 8 bits.
  SetCurrentTime(static_cast<uint8_t>(v.Trunc()));
  display->Draw();
  ClearEvent(InputEvent);
}

void TimeDialog::TakeMode(int16_t mode) {
  switch (mode) {
    case TimeModeNoWait:
      field->LoadReal(Real6());
      SetCurrentTime(0);
      Enable(field, false);
      break;
    case TimeModeSeconds:
      // Choosing seconds starts from 1, whatever time was set before; the other two modes load 0
      // into the field and disable it.
      field->LoadReal(Real6::FromInt(1));
      SetCurrentTime(1);
      Enable(field, true);
      break;
    case TimeModeInfinite:
      field->LoadReal(Real6());
      SetCurrentTime(InfiniteTime);
      Enable(field, false);
      break;
    default:
      return;
  }
  field->Draw();
  fieldLabel->Draw();
  display->Draw();
}

void TimeDialog::HandleEvent() {
  Window::HandleEvent();
  if (InputEvent.kind != EventCommand && InputEvent.kind != EventBroadcast) return;
  if (InputEvent.command != CommandTimeField && InputEvent.command != CommandTimeRadio) return;
  // The child views have bounds relative to the window, so redrawing them needs its viewport; the
  // old one is put back afterwards.
  Rect saved;
  GetViewportRect(saved);
  EnterOwnViewport();
  HideMouse();
  if (InputEvent.command == CommandTimeField) {
    TakeFieldValue();
  } else {
    TakeMode(modes->Value());
  }
  ShowMouse();
  SetViewportRect(saved);
}
