// Key codes of the event record by name: characters 1 to 255, 256 + scan code
// for keys without a character, 1000 + scan code for the cursor block.
#pragma once

#include <cstdint>

constexpr int16_t KeyBackspace = 8, KeyTab = 9, KeyEnter = 13, KeyEsc = 27, KeySpace = 32;
// The last character code a view is handed as typed text (the Kamenicky
// letters end at 171).
constexpr int16_t KeyLastTypedCharacter = 171;
constexpr int16_t KeyShiftTab = 271;
constexpr int16_t KeyF1 = 315, KeyShiftF1 = 340;
// Alt negates a key's code: Alt+F1 is -(256 + 104).
constexpr int16_t KeyAltF1 = -360;
constexpr int16_t KeyHome = 1071, KeyUp = 1072, KeyPgUp = 1073, KeyLeft = 1075, KeyRight = 1077, KeyEnd = 1079,
                  KeyDown = 1080, KeyPgDn = 1081, KeyIns = 1082, KeyDel = 1083;
