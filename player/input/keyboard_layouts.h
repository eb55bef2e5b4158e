// Czech and Slovak keyboard layouts over the US keys of the BIOS, the acute
// and caron dead keys, and the Latin-2 letters converted to Kamenicky.
#pragma once

#include <cstdint>

// A layout: its number (0 none, 1 to 4) and its key row in Kamenicky, the
// character each key of ReferenceKeyRow gives with the layout.
struct KeyboardLayout {
  uint8_t number = 0;
  uint8_t rowLength = 0;
  uint8_t row[89] = {};
};

// The 88 characters of a US keyboard: the digit row, the letter rows, then
// the same keys with Shift.
extern const char ReferenceKeyRow[89];

// 1 layout 1, 2 layout 3, 3 layout 4, 4 layout 2, 5 (and anything else) none.
extern uint16_t KeyboardSetting;
// 2: the keyboard delivers Latin-2 letters, converted to Kamenicky.
extern uint16_t KeyCodePage;

// The layout the events use, chosen by StartInput.
extern KeyboardLayout ActiveLayout;

// Start-up step: KeyboardSetting 5 (no layout), code page 0, an empty layout.
void ResetKeyboardLayouts();

// Layout numbers 1 to 4 and 0 (none); other numbers select none.
void SelectKeyboardLayout(uint8_t number, KeyboardLayout* layout);
// The layout number KeyboardSetting stands for.
uint8_t LayoutOfSetting(uint16_t setting);

// Key codes of 256 and above pass; a character is replaced through the
// layout row, or without a layout converted from Latin-2 when KeyCodePage is 2.
int16_t TranslateKey(int16_t key, const KeyboardLayout& layout);
// ReadKeyCode with the layout, the dead keys and the code-page conversion.
int16_t ReadLayoutKey(const KeyboardLayout& layout);
// ReadLayoutKey when a key is waiting, else 0.
int16_t PollKey(const KeyboardLayout& layout);
// The beep of a dead key followed by a key it has no letter for.
void DeadKeyBeep();
