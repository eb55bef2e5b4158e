// The key codes of the player's events: a character 1 to 255 of the code
// page, 256 + scan code for the other keys, 1000 + scan code for the keys of
// the enhanced cursor block (and of the keypad with Num Lock off). A code is
// negative with Alt or Ctrl held, and a cursor-block code also with Shift.
#pragma once

#include <cstdint>

constexpr int16_t ScanCodeKey(uint8_t scanCode) { return static_cast<int16_t>(256 + scanCode); }
constexpr int16_t CursorBlockKey(uint8_t scanCode) { return static_cast<int16_t>(1000 + scanCode); }

// Scan codes of the keys the keypad and the cursor block share.
constexpr uint8_t ScanHome = 0x47, ScanUp = 0x48, ScanPageUp = 0x49, ScanLeft = 0x4B,
                  ScanRight = 0x4D, ScanEnd = 0x4F, ScanDown = 0x50, ScanPageDown = 0x51,
                  ScanInsert = 0x52, ScanDelete = 0x53;

// Characters.
constexpr int16_t KeyBackspace = 8, KeyTab = 9, KeyEnter = 13, KeyEsc = 27, KeySpace = 32;
// The last character code a view is handed as typed text (the Kamenicky
// letters end at 171).
constexpr int16_t KeyLastTypedCharacter = 171;

// Other keys by scan code.
constexpr int16_t KeyShiftTab = ScanCodeKey(0x0F);  // 271
constexpr int16_t KeyF1 = ScanCodeKey(0x3B);        // 315
constexpr int16_t KeyF2 = ScanCodeKey(0x3C);
constexpr int16_t KeyF5 = ScanCodeKey(0x3F);
constexpr int16_t KeyF10 = ScanCodeKey(0x44);
constexpr int16_t KeyShiftF1 = ScanCodeKey(0x54);    // 340
// Alt negates a key's code: Alt+F1 is -(256 + 104).
constexpr int16_t KeyAltF1 = -ScanCodeKey(0x68);     // -360

// The cursor block.
constexpr int16_t KeyHome = CursorBlockKey(ScanHome);  // 1071
constexpr int16_t KeyUp = CursorBlockKey(ScanUp);
constexpr int16_t KeyPgUp = CursorBlockKey(ScanPageUp);
constexpr int16_t KeyLeft = CursorBlockKey(ScanLeft);
constexpr int16_t KeyRight = CursorBlockKey(ScanRight);
constexpr int16_t KeyEnd = CursorBlockKey(ScanEnd);
constexpr int16_t KeyDown = CursorBlockKey(ScanDown);
constexpr int16_t KeyPgDn = CursorBlockKey(ScanPageDown);
constexpr int16_t KeyIns = CursorBlockKey(ScanInsert);
constexpr int16_t KeyDel = CursorBlockKey(ScanDelete);

// Modifiers pressed and released on their own.
constexpr int16_t KeyCtrlTap = 1300, KeyAltTap = 1301, KeyShiftTap = 1302;
