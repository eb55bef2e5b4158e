// The input status register of the EGA/VGA adapter (port 3DA): its vertical
// retrace bit follows the emulated clock at 60 frames a second.
#pragma once

#include <cstdint>

constexpr uint8_t InputStatusDisplayDisabled = 0x01, InputStatusRetrace = 0x08;

// Each frame of 1/60 s starts with a vertical retrace of this length.
constexpr uint32_t RetraceUs = 1500;

// Answers the register as it is at the emulated time. A read is a poll: a
// program that does nothing but read it waits for the bit to change, so a
// wait for the start and then the end of a retrace ends when the retrace
// does, as on the hardware.
uint8_t ReadInputStatus();

// Whether the retrace is on at a time, and the first time at which it has
// changed, in whole ms or us.
bool InRetraceAt(uint64_t ms);
uint64_t NextRetraceChangeMs(uint64_t ms);
bool InRetraceAtUs(uint64_t us);
uint64_t NextRetraceChangeUs(uint64_t us);
