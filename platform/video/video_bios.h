// The video BIOS of the emulated PC (interrupt 10h): the adapter queries
// answered as MRQ_ADAPTER says, and the DAC block load.
#pragma once

#include <cstdint>

struct VideoRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const uint8_t* esdx = nullptr;  // ES:DX buffer of block functions
};

// Runs one video BIOS call: 12h/10h EGA information, 1Ah/00h display
// combination, 10h/12h load a block of DAC registers.
void VideoBios(VideoRegisters& regs);
