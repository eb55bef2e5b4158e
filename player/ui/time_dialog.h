// The dialog that sets the display time of the current slide: no waiting, a
// number of seconds (1 to 250) in a number field, or infinite; and the view
// that shows the slide's time as the slide table writes it.
#pragma once

#include "player/ui/view.h"

class Label;
class NumberField;
class RadioButtons;

// Shows the current slide's time, centred in the bounds.
class TimeDisplay : public View {
 public:
  explicit TimeDisplay(const Rect& displayBounds);
  void Draw() override;
};

// The time modes, the items of the dialog's radio group.
constexpr int16_t TimeModeNoWait = 1, TimeModeSeconds = 2, TimeModeInfinite = 3;
constexpr uint8_t LongestTime = 250, InfiniteTime = 255;

class TimeDialog : public Dialog {
 public:
  // Run it with ExecuteModal. Every change goes straight into the current
  // slide's time; on CommandCancel the caller puts the old time back.
  TimeDialog();

  void HandleEvent() override;

  NumberField* Field() const { return field; }
  RadioButtons* Modes() const { return modes; }
  TimeDisplay* Display() const { return display; }

 private:
  // The field's value changed: the slide takes it, limited to 1 ... 250.
  void TakeFieldValue();
  // The radio group chose a mode.
  void TakeMode(int16_t mode);

  NumberField* field = nullptr;
  RadioButtons* modes = nullptr;
  TimeDisplay* display = nullptr;
  Label* fieldLabel = nullptr;
};
