// What a video recording follows of the show it records: which slide is
// on, how many passes have ended, and a wait for a key that never comes.
#pragma once

#include <cstdint>

// Start-up step, before the player starts: the player tells the watch each
// marked slide's turn and each pass's end; a cyclic show ends by the normal
// end after passes passes.
void StartShowWatch(int passes);

// Called at every step in which frames are shown: the emulated time, whether
// the screen changed since the last call.
void WatchShow(uint64_t nowMs, bool screenChanged);

// The marked slide whose turn it is (from 1; 0 before the first), and how
// many marked slides the presentation has.
int WatchedSlide();
int WatchedSlideCount();

// Passes that have ended.
int PassesEnded();

// True when the show waits for a key that no script gives: a slide of the
// infinite time (255) whose wait has lasted a second without a change of the
// screen, with every scripted input taken. *sinceMs is when the wait began.
bool WaitsForever(uint64_t nowMs, uint64_t* sinceMs);
