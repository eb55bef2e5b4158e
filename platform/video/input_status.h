// The input status register of the EGA/VGA adapter (port 3DA): its vertical
// retrace bit follows the emulated clock at 60 frames a second.
#pragma once

#include <cstdint>

constexpr uint8_t InputStatusDisplayDisabled = 0x01, InputStatusRetrace = 0x08;

// Each frame of 1/60 s starts with a vertical retrace of this length.
constexpr uint32_t RetraceUs = 1500;

// Each read lets the emulated clock run on to the next change of the retrace
// bit and answers the register as it is then: a program that polls for the
// start and then the end of a retrace waits until the end of the next one,
// as it would on the hardware, and the poll always ends.
uint8_t ReadInputStatus();

// Whether the retrace is on at ms, and the first ms at which it has changed.
bool InRetraceAt(uint64_t ms);
uint64_t NextRetraceChangeMs(uint64_t ms);
