// The speed of planar writes to video memory (MRQ_VIDEO_RATE bytes a
// second): ahead of that schedule, a write waits on the emulated clock.
#pragma once

// Start-up step: starts a new schedule.
void StartVideoPacing();

// Counts one byte written by the CPU to video memory.
void PaceVideoWrite();
