// Held mouse buttons: a press acts at once, and a button still held acts
// again after a delay and then at a steady rate, timed on the DOS clock.
#pragma once

#include <cstdint>

// The delay before a held button repeats and the time between repeats.
inline constexpr uint32_t PressRepeatDelayMs = 400;
inline constexpr uint32_t PressRepeatIntervalMs = 50;

// Start-up step: no press followed.
void ResetPressRepeat();

// For a mouse event that says a button is down (pressed or held):
// true when it is to act, that is for a new press, or for a held one whose
// next repeat is due. An event made by the program itself (the button is not
// down) always acts.
bool PressStepDue();
