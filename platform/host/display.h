// What the user sees of the emulated screen: an SDL window or no window
// (headless), frames presented when the program waits, snapshots and records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/screen_image.h"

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
// for a change of the screen, as a PNG named by its emulated ms with nine
// digits, so that the names sort in time order; the files are written by a
// thread of their own and are all there once the graphics mode is left.
void ServiceDisplay();

// The screen on the grid of 1/60 s of emulated time, for a program that
// turns a show into a video. Frame n is the screen at n/60 s: the screen as
// the first presenting step at or after that moment finds it (the same
// moment a scripted snapshot of that time is taken).
struct ShownFrames {
  uint64_t first = 0, count = 0;         // frames first .. first + count - 1 show this screen
  uint64_t nowMs = 0;                    // emulated time of the presenting step
  bool leaving = false;                  // the graphics mode is being left at nowMs
  bool changed = true;                   // values or colours differ from the last call's
  int width = 0, height = 0;
  const std::vector<uint8_t>* values = nullptr;  // pixel values 0..15, width * height
  ScreenColours colours;
};
using FrameObserver = void (*)(const ShownFrames& frames);

// Sets the observer (nullptr: none). While a graphics mode is shown it is
// called at every presenting step in which frames came due, and once more
// when the mode is left (then with count 0 when no frame came due); frames
// are counted from the start of the emulated time.
void SetFrameObserver(FrameObserver observer);

// Writes the screen as shown now (without the mouse cursor) as an RGB PNG;
// false with one line on stderr when there is no graphics screen or the file
// cannot be written.
bool WriteSnapshot(const std::string& hostPath);
