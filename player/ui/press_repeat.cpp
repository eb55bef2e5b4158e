#include "player/ui/press_repeat.h"

#include "platform/dos/dos_clock.h"
#include "player/input/mouse.h"

namespace {

constexpr uint32_t DayMs = 24u * 60 * 60 * 1000;

struct PressRepeatState {
  bool following = false;
  uint16_t press = 0;     // MouseState.presses of the press followed
  uint32_t lastMs = 0;    // the DOS time of the last look, ms after midnight
  uint32_t dueInMs = 0;   // time until the next step
};

PressRepeatState repeat;

uint32_t DosTimeMs() {
  DosDateTime now = GetDosDateTime();
  return ((now.hour * 60u + now.minute) * 60u + now.second) * 1000u + now.hundredths * 10u;
}

}  // namespace

void ResetPressRepeat() { repeat = PressRepeatState{}; }

bool PressStepDue() {
  const uint32_t now = DosTimeMs();
  if (!MouseState.held) {
    repeat.following = false;
    return true;
  }
  if (!repeat.following || repeat.press != MouseState.presses) {
    repeat = PressRepeatState{.following = true, .press = MouseState.presses, .lastMs = now,
                              .dueInMs = PressRepeatDelayMs};
    return true;
  }
  // The time passed since the last look, across midnight too.
  const uint32_t passed = (now + DayMs - repeat.lastMs) % DayMs;
  repeat.lastMs = now;
  if (passed < repeat.dueInMs) {
    repeat.dueInMs -= passed;
    return false;
  }
  // A program held up for longer does not catch up with a burst of steps.
  repeat.dueInMs = PressRepeatIntervalMs;
  return true;
}
