// The speed of planar writes to video memory (MRQ_VIDEO_RATE bytes a
// second): each write takes its share of a second on the emulated clock.
#pragma once

#include <cstdint>

// Start-up step: starts a new schedule.
void StartVideoPacing();

// Counts bytes written by the CPU to video memory: the time they take is
// spent on the clock, after the work before them and before whatever follows
// (a pause or a retrace wait starts when the writes are done).
void PaceVideoWrites(uint32_t bytes);
