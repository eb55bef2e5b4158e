// Video memory of the EGA/VGA adapter: four bit planes of 64 KiB at segment
// A000, with a count of the writes so the display knows when it changed.
#pragma once

#include <cstdint>

constexpr int VideoPlaneCount = 4;
constexpr uint32_t VideoPlaneBytes = 0x10000;

// Read access to one plane (0..3), for the latches and the display.
const uint8_t* VideoPlane(int plane);

// Stores values[p] at offset in each plane p whose bit is set in planeMask.
void WritePlanes(uint16_t offset, uint8_t planeMask, const uint8_t values[VideoPlaneCount]);

// Stores values[p] at count bytes from offset (wrapping at 64 KiB) in each
// plane p whose bit is set in planeMask.
void FillPlanes(uint16_t offset, uint32_t count, uint8_t planeMask, const uint8_t values[VideoPlaneCount]);

// All planes to zero, as a mode set does.
void ClearVideoMemory();

// Grows with every write and clear.
uint32_t VideoMemoryChanges();
