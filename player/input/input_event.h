// The single event record of the player: what GetEvent last produced (a key,
// a mouse action, a command), with the modifier state of the last poll.
#pragma once

#include <cstdint>

// Event kinds.
constexpr uint16_t EventNothing = 0, EventMouse = 15, EventKey = 16, EventCommand = 32,
                   EventBroadcast = 64;

// Mouse actions: double clicks, buttons down (pressed or held), releases.
constexpr uint8_t MouseNoAction = 0;
constexpr uint8_t MouseLeftDouble = 1, MouseRightDouble = 2, MouseMiddleDouble = 3;
constexpr uint8_t MouseLeftDown = 4, MouseRightDown = 5, MouseMiddleDown = 6;
constexpr uint8_t MouseLeftUp = 7, MouseRightUp = 8, MouseMiddleUp = 9;

struct InputEventRecord {
  uint16_t kind = 0;         // one of the Event* kinds
  uint16_t command = 0;      // of a command or broadcast event
  // The last remembered command: a button that fires a command of 121 to 159
  // also stores it here, so that a dialog learns which button ended it.
  uint16_t info = 0;
  uint8_t mouseAction = 0;   // one of the Mouse* actions
  int16_t x = 0, y = 0;      // mouse position relative to the viewport origin
  int16_t key = 0;           // key code (see key_codes.h)
  // The parameter of a command or broadcast: a help topic, a scroll amount,
  // the chosen item of a group, a field's new value.
  uint16_t info2 = 0;
  // A second parameter: set (1 or 15) when the command came from a mouse click.
  uint16_t info3 = 0;
  // The view a command or broadcast comes from (a button, a scroll bar, a
  // label's link); the receiver knows its type from the command.
  void* infoPointer = nullptr;
  uint8_t alt = 0, ctrl = 0, shift = 0;
  uint8_t capsLock = 0, numLock = 0, scrollLock = 0;
};

extern InputEventRecord InputEvent;

// Start-up step: an empty event.
void ResetInputEvent();

// kind, command, mouse action, info 2, info 3 and the info pointer := 0; the
// key, position, info and modifiers stay.
void ClearEvent(InputEventRecord& event);
