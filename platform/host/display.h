// What the user sees of the emulated screen: an SDL window or no window
// (headless), frames presented when the program waits, snapshots and records.
#pragma once

#include <string>

// Start-up step: puts the adapter into text mode and chooses the window or
// headless output (MRQ_VIDEO). Only an explicit MRQ_VIDEO=window checks here
// that a window can be had (exit 2 with one line on stderr when not); without
// MRQ_VIDEO the choice is made when a graphics mode first opens the display.
// From then on every graphics mode set by the video BIOS opens the display
// (a window when there is one) and presents its first frame; leaving it
// writes the script's exit snapshot and closes the display.
void StartDisplay();

// Window events to the input side (mouse positions in screen pixels), due
// snapshots, and a frame when the screen changed and the emulated time is in
// a later 1/60 s than the last frame's. MRQ_RECORD gets every frame presented
// for a change of the screen.
void ServiceDisplay();

// Writes the screen as shown now (without the mouse cursor) as an RGB PNG;
// false with one line on stderr when there is no graphics screen or the file
// cannot be written.
bool WriteSnapshot(const std::string& hostPath);
