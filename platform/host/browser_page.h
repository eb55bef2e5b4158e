// The web page around the emulated screen (the browser build only): the
// canvas frames go to, the page's keys and mouse, and the page's turn to run.
#pragma once

#include <cstdint>
#include <vector>

// Shows the canvas for a graphics mode of width x height, or takes it away.
void OpenPageScreen(int width, int height);
void ClosePageScreen();

// Hands the page a frame of width * height * 4 bytes (red, green, blue,
// alpha); the page draws the latest one at its next animation frame.
void PresentPageFrame(const std::vector<uint8_t>& rgba, int width, int height);

// The emulated second at which the page wants the PC to stop (its pause=
// setting) in ms, or -1 for none.
int64_t PagePauseMs();

// Tells the page that the PC has stopped for good with the frame last
// presented, and gives the browser its turn from then on: never returns.
[[noreturn]] void StopForPage();

// Gives the browser its turn when the program has kept it for longer than
// a few ms, so that the page stays responsive while the program computes.
void YieldToPage();

// Hands the events the page has queued since the last call (keys by their
// KeyboardEvent.code, the key's position; mouse positions in screen pixels)
// to the input side, as the window's events go to it.
void HandlePageEvents();
