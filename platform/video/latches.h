// The four latch bytes of the EGA/VGA adapter: every read of video memory
// fills them from the four planes, and the write modes combine with them.
#pragma once

#include <cstdint>

void ResetLatches();

// Fills the latches with the bytes of the four planes at offset.
void LoadLatches(uint16_t offset);

// The latch of each plane, index 0..3.
const uint8_t* Latches();
