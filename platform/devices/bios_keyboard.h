// The BIOS keyboard of the emulated PC: a 15-key buffer of (character, scan
// code) pairs and the shift flags, filled from key positions with the US layout.
#pragma once

#include <cstdint>

#include "platform/dos/pc_keys.h"

// Shift flag bits as the BIOS keeps them.
constexpr uint8_t ShiftRight = 0x01, ShiftLeft = 0x02, ShiftCtrl = 0x04, ShiftAlt = 0x08;
constexpr uint8_t ShiftScrollLock = 0x10, ShiftNumLock = 0x20, ShiftCapsLock = 0x40, ShiftInsert = 0x80;

void StartBiosKeyboard();

// Enhanced keyboard services. A key is scan code << 8 | character.
uint16_t BiosReadKey();                 // waits (serving the machine) until a key is there
bool BiosKeyWaiting(uint16_t* key);     // the key stays in the buffer
uint8_t BiosShiftFlags();

// A key position pressed or released on the host (window or script). Presses
// of character keys put their BIOS key into the buffer; a full buffer drops it
// with a short beep.
void PressPcKey(PcKey key);
void ReleasePcKey(PcKey key);

// Puts a key (scan code << 8 | character) into the buffer as the keyboard
// interrupt does; false, with the short beep, when the buffer is full.
bool StoreBiosKey(uint16_t key);

// Keys in the buffer, without a poll (for the machine's own use).
int BiosKeyCount();

// Empties the buffer (the DOS keyboard flush).
void ClearBiosKeyboard();
