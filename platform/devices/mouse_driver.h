// The mouse driver of the emulated PC (interrupt 33h services), in screen
// pixels, fed by the window's mouse or by scripted events.
#pragma once

#include <cstdint>

#include "platform/dos/script.h"

void StartMouseDriver();  // present unless MRQ_MOUSE=absent

// True when a driver is installed (the interrupt vector is not zero).
bool MouseDriverInstalled();

// Service 0: reset; returns the button count, 0 when there is no mouse.
int MouseReset();
void MouseShowCursor();                                     // service 1
void MouseHideCursor();                                     // service 2
// Service 3; buttons: bits 1 left, 2 right, 4 middle. A press is shown by
// at least one call, also when its release came from the host before it.
void MouseGetPosition(int* x, int* y, int* buttons);
void MouseSetPosition(int x, int y);                        // service 4
// Service 6: releases of button (0 left, 1 right, 2 middle) since the last
// call, and the position of the last one; the count is then cleared.
int MouseReleaseData(int button, int* x, int* y);
void MouseHorizontalRange(int x1, int x2);                  // service 7
void MouseVerticalRange(int y1, int y2);                    // service 8
// Service 9: hot spot and 32 words, the 16 screen-mask rows then the 16 cursor-mask rows.
void MouseGraphicsCursor(int hotX, int hotY, const uint16_t masks[32]);

// True while the program keeps the cursor hidden more deeply than it was at
// its last service 3 call: a program that hides the cursor around its
// drawing (as a toolkit does) is then halfway through a step.
bool MouseHiddenForDrawing();

// Host side: the pointer moved, a button went down or up (screen pixels).
void HostMouseMove(int x, int y);
void HostMouseButton(MouseButton button, bool down, int x, int y);

// What the display draws as the cursor overlay.
struct MouseCursorView {
  bool visible = false;
  int x = 0, y = 0;
  int hotX = 0, hotY = 0;
  uint16_t screenMask[16] = {};
  uint16_t cursorMask[16] = {};
};
MouseCursorView CurrentMouseCursor();
