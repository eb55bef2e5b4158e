// What a video recording follows of the show it records: which slide is
// on, how many passes have ended, and a wait for a key that never comes.
#pragma once

#include <cstdint>

#include "platform/host/screen_image.h"

// Start-up step, before the player starts.
void StartShowWatch();

// Called at every step in which frames are shown: the emulated time, whether
// the screen changed since the last call, and the colours it shows.
void WatchShow(uint64_t nowMs, bool screenChanged, const ScreenColours& colours);

// The slide on the screen now, counted by the palettes the screen shows (a
// slide's draw starts with its picture's colours; 0 before the first), and
// how many marked slides the presentation has.
int WatchedSlide();
int WatchedSlideCount();

// Passes that have ended: a pass ends when the player puts the default
// palette back after its last slide.
int PassesEnded();

// True when the show waits for a key that no script gives: a slide of the
// infinite time (255) whose wait has lasted a second without a change of the
// screen, with every scripted input taken. *sinceMs is when the wait began.
bool WaitsForever(uint64_t nowMs, uint64_t* sinceMs);
