// Key positions of the PC keyboard (scan code set 1, with the E0 prefix of the
// enhanced keys) and the key names of scripts.
#pragma once

#include <cstdint>
#include <string_view>

struct PcKey {
  uint8_t scanCode = 0;   // set 1 make code, 1..0x58
  bool extended = false;  // E0-prefixed: cursor block, keypad Enter and '/', right Ctrl and Alt
  bool operator==(const PcKey&) const = default;
};

// Scan codes of the modifier keys, as the keyboard and the scripts use them.
constexpr PcKey PcKeyLeftShift{0x2A, false};
constexpr PcKey PcKeyLeftCtrl{0x1D, false};
constexpr PcKey PcKeyLeftAlt{0x38, false};

// Key of a script name: a, A (the same position), 7, Enter, Esc, Space, Tab,
// Backspace, F1..F12, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
// KP0..KP9, and the punctuation characters of the US layout. *shifted is
// set for names that need Shift on the US layout ("A", "!", ...).
bool PcKeyFromName(std::string_view name, PcKey* key, bool* shifted);
