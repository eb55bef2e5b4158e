// The host window: an SDL2 window that shows RGB frames of the emulated
// screen at 4:3 (MRQ_SCALE, MRQ_FULLSCREEN) and can read back what it drew.
#pragma once

#include <string>

#include "platform/host/screen_image.h"

union SDL_Event;

// Starts SDL's video with a driver that shows windows (its offscreen and
// dummy drivers do not); false with the reason when there is none.
bool StartHostVideo(std::string* reason);
void StopHostVideo();

// A window for frames of width x height, shown 640 * scale x 480 * scale
// (or full screen), a 350-line frame stretched to 4:3.
bool OpenHostWindow(int width, int height, std::string* reason);
void CloseHostWindow();
bool HostWindowOpen();

// Shows a frame of the window's size, and shows the last one again (after
// the window was uncovered or resized).
void PresentHostFrame(const RgbFrame& frame);
void RepaintHostWindow();

// The frame as the window's renderer holds it, unscaled, read back from the
// renderer; false when no window is open.
bool ReadHostWindowFrame(RgbFrame* frame);

// A mouse event's window position turned into screen pixels (kept inside
// the screen); other events stay as they are.
void MouseEventToScreen(SDL_Event* event);
