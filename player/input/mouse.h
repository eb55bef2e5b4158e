// The player's mouse: the mouse state, the nesting hide and show of the
// cursor, cursor shapes, confinement, placing and polling the buttons.
#pragma once

#include <cstdint>

#include "player/base/geometry.h"
#include "player/input/input_event.h"

struct CursorShape {
  uint16_t screenMask[16] = {};  // one word a row, most significant bit leftmost
  uint16_t cursorMask[16] = {};
  int16_t hotX = 0, hotY = 0;
  uint16_t identifier = 0;
};

extern const CursorShape ArrowCursor;  // identifier 2, hot spot (0, 0)
extern const CursorShape BusyCursor;   // identifier 3, hot spot (8, 8)

struct MouseStateRecord {
  uint8_t visible = 0;         // the driver's cursor is shown
  uint8_t present = 0;         // a mouse driver answered at start-up
  int16_t x = 0, y = 0;        // last known position
  uint8_t held = 0;            // a button press is being tracked
  uint8_t heldButton = 255;    // 1 left, 2 right, 4 middle
  uint16_t presses = 0;        // counts the presses, so that a held one is told from a new one
  uint8_t previousButton = 255;
  uint16_t lastPressTime = 0;  // seconds * 100 + hundredths of the previous press
  CursorShape cursorShape;     // the shape loaded into the driver
  int16_t hideDepth = 0;       // 0 shown; n > 0 hidden by n outstanding HideMouse
  InputEventRecord pendingEvent;  // put back by PutBackEvent; kind 0 = empty
};

extern MouseStateRecord MouseState;

// 2: the left and right buttons are swapped.
extern uint16_t MouseButtonOrder;
// Hundredths of a second; a second press within less than this is a double click.
extern uint16_t DoubleClickTime;

// The mouse part of StartInput: resets the driver, loads the arrow, confines
// the cursor to the screen and places it in the middle, hidden (depth 1).
void StartMouse();
// Start-up step of the settings and state: button order 0, double clicks
// off, the state record cleared.
void ResetMouse();

// Nesting: every HideMouse is undone by one ShowMouse. Without a mouse they do
// nothing. More shows than hides write the bell character.
void HideMouse();
void ShowMouse();

// Loads the shape into the driver when its identifier differs from the loaded one.
void SetCursorShape(const CursorShape& shape);

// Confines the cursor to a viewport-relative rectangle; UnlimitMouse to the
// whole screen (absolute).
void LimitMouse(const Rect& r);
void UnlimitMouse();
// Moves the cursor to a viewport-relative point.
void PlaceMouse(int16_t x, int16_t y);

// The button being pressed or held (1 left, 2 right, 4 middle; 0 none or on
// its release), whether the press is a double click, and the viewport-relative
// position.
void PollMouse(uint8_t* buttons, bool* isDouble, Point* position);
