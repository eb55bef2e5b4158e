// What the user sees of the emulated screen: an SDL window or no window
// (headless), frames presented when the program waits, snapshots and records.
#pragma once

#include <string>

// Start-up step: chooses the window or headless output (MRQ_VIDEO) without
// opening anything yet.
void StartDisplay();

// Opens the window (when there is one) for the graphics mode, and closes it.
void OpenDisplay();
void CloseDisplay();

// Window events to the input side, due snapshots, and a frame when the screen
// changed and 1/60 s of emulated time has passed since the last one.
void ServiceDisplay();

// Writes the screen as shown now (without the mouse cursor) as an RGB PNG;
// false with one line on stderr when the file cannot be written.
bool WriteSnapshot(const std::string& hostPath);
