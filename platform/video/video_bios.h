// The video BIOS of the emulated PC (interrupt 10h): mode set, the adapter
// queries answered as MRQ_ADAPTER says, and the DAC block load.
#pragma once

#include <cstdint>

struct VideoRegisters {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const uint8_t* esdx = nullptr;  // ES:DX buffer of block functions
};

// Modes of function 00h.
constexpr uint8_t VideoModeText = 0x03, VideoModeEga16 = 0x10, VideoModeVga16 = 0x12;

// Runs one video BIOS call: 00h set mode (03h, 10h, 12h: the adapter's
// registers, palette and DAC to their defaults, the planes cleared),
// 12h/10h EGA information, 1Ah/00h display combination, 10h/12h load a block
// of DAC registers (BX first register, CX count, ES:DX red, green, blue).
void VideoBios(VideoRegisters& regs);

// Who shows the screen learns of mode sets: leaving runs before a mode set
// that leaves a graphics mode (the old screen is still there), entered after
// a graphics mode has been set. Either may be null.
void SetVideoModeHandlers(void (*leaving)(), void (*entered)());

// The mode last set (03h until a graphics mode is set).
uint8_t CurrentVideoMode();

// Width and height of the graphics screen of the current mode; false in text mode.
bool GraphicsScreenSize(int* width, int* height);
