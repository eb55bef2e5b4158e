/*
 * Turns BIOS key words, scan code above character, into single key codes, and copies the shift
 * flags into InputEvent.
 */
#include "player/input/keyboard.h"

#include "platform/devices/bios_keyboard.h"
#include "player/input/input_event.h"

bool KeyWaiting() {
  uint16_t key;
  return BiosKeyWaiting(&key);
}

uint8_t PeekKeyChar() {
  uint16_t key = 0;
  BiosKeyWaiting(&key);
  return key & 0xFF;
}

int16_t ReadKeyCode() {
  uint16_t key = BiosReadKey();
  int16_t character = key & 0xFF;
  int16_t scanCode = key >> 8;
  int16_t code = character;
  // The scan code tells the keypad from the digit row: keypad 7 (scan code 71) becomes 55 + 256 =
  // 311, while the upper 7 stays 55.
  if (character >= '0' && character <= '9' && scanCode >= 71 && scanCode <= 83) code = character + 256;
  if (code == 0) code = 256 + scanCode;
  if (code == 224) code = 1000 + scanCode;
  return code;
}

// Each read follows a successful check, so it does not wait.
void FlushKeys() {
  while (KeyWaiting()) BiosReadKey();
}

void ReadModifiers() {
  uint8_t flags = BiosShiftFlags();
  InputEvent.shift = (flags & (ShiftRight | ShiftLeft)) != 0;
  InputEvent.ctrl = (flags & ShiftCtrl) != 0;
  InputEvent.alt = (flags & ShiftAlt) != 0;
  InputEvent.scrollLock = (flags & ShiftScrollLock) != 0;
  InputEvent.numLock = (flags & ShiftNumLock) != 0;
  InputEvent.capsLock = (flags & ShiftCapsLock) != 0;
}
