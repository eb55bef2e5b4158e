#include "player/input/events.h"

#include "player/input/input_event.h"
#include "player/input/key_bindings.h"
#include "player/input/key_codes.h"
#include "player/input/keyboard.h"
#include "player/input/keyboard_layouts.h"
#include "player/input/mouse.h"

namespace {

// Action of the last event, to report a release after a press or hold.
uint8_t lastMouseAction = 0;

// A modifier tap: the latch is set while modifiers are held with nothing
// else happening, and the modifiers seen first are recorded.
bool modifierLatch = false;
bool recordedAlt = false, recordedCtrl = false, recordedShift = false;

constexpr int16_t CommandNeedingAllModifiers = 177;

bool AnyRecorded() { return recordedAlt || recordedCtrl || recordedShift; }

void ClearRecord() {
  recordedAlt = recordedCtrl = recordedShift = false;
  modifierLatch = false;
}

// The scan codes of the keys that the keypad and the cursor block share.
bool IsSharedScanCode(int scanCode) {
  switch (scanCode) {
    case ScanHome: case ScanUp: case ScanPageUp: case ScanLeft: case ScanRight:
    case ScanEnd: case ScanDown: case ScanPageDown: case ScanInsert: case ScanDelete:
      return true;
    default:
      return false;
  }
}

// The keypad with Num Lock off gives the codes of the enhanced cursor block.
int16_t CursorBlockCode(int16_t key) {
  int scanCode = key - ScanCodeKey(0);
  return IsSharedScanCode(scanCode) ? CursorBlockKey(static_cast<uint8_t>(scanCode)) : key;
}

bool IsCursorBlockCode(int16_t key) { return IsSharedScanCode(key - CursorBlockKey(0)); }

// The release that follows a button held down.
uint8_t ReleaseOf(uint8_t downAction) {
  switch (downAction) {
    case MouseLeftDown: return MouseLeftUp;
    case MouseRightDown: return MouseRightUp;
    default: return MouseMiddleUp;
  }
}

// Taps of Ctrl, Alt or Shift alone, seen when a poll brings no event.
void CheckModifierTap() {
  bool held = InputEvent.ctrl || InputEvent.shift || InputEvent.alt;
  if (held && !modifierLatch && !AnyRecorded()) {
    modifierLatch = true;
    recordedAlt = InputEvent.alt;
    recordedCtrl = InputEvent.ctrl;
    recordedShift = InputEvent.shift;
    return;
  }
  if (AnyRecorded() && modifierLatch && !held) {
    InputEvent.kind = EventKey;
    if (recordedCtrl) InputEvent.key = KeyCtrlTap;
    if (recordedAlt) InputEvent.key = KeyAltTap;
    if (recordedShift) InputEvent.key = KeyShiftTap;
    ClearRecord();
    return;
  }
  if (held) return;
  ClearRecord();
}

}  // namespace

void SetInputDefaults() {
  ResetKeyboardLayouts();
  ResetKeyBindings();
  ResetMouse();
  ResetInputEvent();
  lastMouseAction = 0;
  ClearRecord();
}

void StartInput() {
  StartMouse();
  ClearEvent(InputEvent);
  SelectKeyboardLayout(0, &ActiveLayout);
  MouseState.pendingEvent = InputEventRecord{};
  SetCursorShape(ArrowCursor);
  ShowMouse();
  SelectKeyboardLayout(LayoutOfSetting(KeyboardSetting), &ActiveLayout);
}

void GetEvent() {
  if (MouseState.pendingEvent.kind != EventNothing) {
    InputEvent = MouseState.pendingEvent;
    MouseState.pendingEvent = InputEventRecord{};
    return;
  }
  InputEvent.kind = EventNothing;
  InputEvent.mouseAction = MouseNoAction;
  InputEvent.key = 0;

  uint8_t buttons;
  bool isDouble;
  Point position{InputEvent.x, InputEvent.y};
  PollMouse(&buttons, &isDouble, &position);
  InputEvent.x = position.x;
  InputEvent.y = position.y;
  int16_t key = 0;
  if (buttons > 0) {
    InputEvent.kind = EventMouse;
    if (buttons == 1) InputEvent.mouseAction = isDouble ? MouseLeftDouble : MouseLeftDown;
    else if (buttons == 2) InputEvent.mouseAction = isDouble ? MouseRightDouble : MouseRightDown;
    else InputEvent.mouseAction = isDouble ? MouseMiddleDouble : MouseMiddleDown;
  } else if (lastMouseAction == MouseLeftDown || lastMouseAction == MouseRightDown ||
             lastMouseAction == MouseMiddleDown) {
    InputEvent.kind = EventMouse;
    InputEvent.mouseAction = ReleaseOf(lastMouseAction);
  } else {
    key = PollKey(ActiveLayout);
  }

  ReadModifiers();

  if (key != 0) {
    if (!InputEvent.numLock) key = CursorBlockCode(key);
    if (InputEvent.shift && IsCursorBlockCode(key)) key = -key;
    if (InputEvent.alt || InputEvent.ctrl) key = -key;
    InputEvent.key = key;
    InputEvent.kind = EventKey;
  }

  lastMouseAction = InputEvent.mouseAction;

  // Ctrl with the right button stands for the middle button.
  if (InputEvent.kind == EventMouse && InputEvent.ctrl) {
    if (InputEvent.mouseAction == MouseRightDown) InputEvent.mouseAction = MouseMiddleDown;
    if (InputEvent.mouseAction == MouseRightUp) InputEvent.mouseAction = MouseMiddleUp;
    if (InputEvent.mouseAction == MouseRightDouble) InputEvent.mouseAction = MouseMiddleDouble;
  }

  if (InputEvent.kind != EventNothing) {
    modifierLatch = false;
    return;
  }
  CheckModifierTap();
}

void GetCommandEvent() {
  GetEvent();
  if (InputEvent.kind == EventKey) {
    for (KeyBinding* node = KeyBindings; node != nullptr; node = node->next) {
      if (node->key == InputEvent.key && CommandEnabled(node->command)) {
        InputEvent.command = node->command;
        InputEvent.kind = EventCommand;
        break;
      }
    }
  }
  if (InputEvent.command == CommandNeedingAllModifiers &&
      !(InputEvent.alt && InputEvent.shift && InputEvent.ctrl))
    ClearEvent(InputEvent);
}

void PutBackEvent() {
  MouseState.pendingEvent = InputEvent;
  ClearEvent(InputEvent);
}
