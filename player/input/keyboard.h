// The player's keyboard: key codes from the BIOS keyboard, the waiting key,
// emptying the buffer, and the modifier flags of the event record.
#pragma once

#include <cstdint>

// The BIOS reports a waiting key; the key stays in the buffer.
bool KeyWaiting();
// The character byte of the waiting key, without taking it (after KeyWaiting).
uint8_t PeekKeyChar();
// Takes one key from the BIOS (waits when there is none) as a key code: the
// character; 256 + scan code for character 0 and for the keypad digits; 1000
// + scan code for character 224 (the enhanced cursor block).
int16_t ReadKeyCode();
// Takes keys while any are waiting.
void FlushKeys();
// The BIOS shift flags into the six modifier fields of InputEvent.
void ReadModifiers();
