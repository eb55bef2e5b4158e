// The hot letter of a caption (the character after its first "~") and the
// key code that Alt plus that letter gives.
#pragma once

#include <cstdint>
#include <string_view>

// The character after the first "~", or the first character when there is no
// "~"; a to z upper-cased, other characters as they are. 0 for an empty text
// or a "~" at its end.
uint8_t HotKeyLetter(std::string_view text);

// The key code of Alt plus the hot letter for "0" to "9" and "A" to "Z"; -1
// for any other letter.
int16_t HotKeyCode(std::string_view text);
