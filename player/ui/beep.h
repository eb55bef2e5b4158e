// The toolkit's beeps on the PC speaker.
#pragma once

#include <cstdint>

// 40 Hz for 400 ms, 100 Hz for 500 ms, 1000 Hz for 5 ms (refused clicks and
// invalid input).
enum BeepKind : uint8_t { BeepLow = 0, BeepMiddle = 1, BeepRefusal = 2 };

// Sounds the beep of a kind, then silence. Other kinds sound nothing.
void Beep(uint8_t kind);
