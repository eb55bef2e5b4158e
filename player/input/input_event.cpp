/*
 * Keeps the one shared event record and empties it, wholly or in part.
 */
#include "player/input/input_event.h"

InputEventRecord InputEvent;

void ResetInputEvent() { InputEvent = InputEventRecord{}; }

void ClearEvent(InputEventRecord& event) {
  event.kind = 0;
  event.command = 0;
  event.mouseAction = 0;
  event.info2 = 0;
  event.info3 = 0;
  event.infoPointer = nullptr;
}
