// The playback loop: one pass over the slide list, each slide loaded, the
// previous one's time waited out and erased, the new one centred and drawn.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/real6.h"

// Erase effect and time (seconds) of the last marked slide handled.
extern uint16_t PreviousEraseEffect;
extern uint8_t PreviousTime;

// Start-up step and start of every pass: erase effect 1, time 0.
void ResetPreviousSlide();

// For a program that follows the show (a recording): called when a marked
// slide's turn comes, with its position among the pass's marked slides
// (from 1); nullptr for none.
void SetSlideObserver(void (*turn)(int markedPosition));

// How a pass over the slide list ended.
enum class PassEnd { Completed, Aborted };

// One pass over the slide list; Aborted when Esc ended a wait. In cyclic play
// an Esc in the pass's final wait ends it too, so that every cyclic show can
// be left by Esc (a single pass ends after that wait anyway).
PassEnd PlayPresentation(bool cyclic);

// One slide: nothing when it is not marked; otherwise the picture is loaded
// (from the path, else by its file name in the directory of PictureName),
// the previous time waited out, the screen erased with the previous effect
// and the picture drawn centred. True when Esc ended the wait.
bool ShowSlide(const std::string& path, bool marked, uint16_t drawEffect, uint8_t time, uint16_t eraseEffect);

// End of a pass: when not aborted, the last time is waited out and the last
// picture erased; then the default palette. True when Esc ended that wait.
bool FinishPresentation(bool aborted);

// The wall clock in tenths of a second: day of the month * 864000 + hours *
// 36000 + minutes * 600 + seconds * 10 + hundredths / 10.
Real6 ClockTenths();

// Waits the given tenths of a second (2550, the time 255, lasts 25500) or
// until a key, a double click or a button release; a button pressed or held
// does not end it. True when Esc was pressed. The wait keeps its length when
// the clock starts again at the turn of a month.
bool WaitTenths(Real6 tenths);
