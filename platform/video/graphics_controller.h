// The graphics controller of the EGA/VGA adapter (ports 3CE/3CF): its
// registers and the data path of CPU reads and writes through the latches.
#pragma once

#include <cstdint>

// Register indices.
constexpr uint8_t GcSetReset = 0, GcEnableSetReset = 1, GcColourCompare = 2, GcDataRotate = 3,
                  GcReadMapSelect = 4, GcMode = 5, GcMiscellaneous = 6, GcColourDontCare = 7, GcBitMask = 8;

// The values a 16-colour graphics mode sets.
void ResetGraphicsController();

void WriteGraphicsIndex(uint8_t value);
void WriteGraphicsData(uint8_t value);
uint8_t ReadGraphicsIndex();
uint8_t ReadGraphicsData();

// What a CPU write of cpuByte puts into each plane, by the write mode (0..3),
// data rotate and function, set/reset, and bit mask, given the latches.
void GraphicsWriteData(uint8_t cpuByte, const uint8_t latches[4], uint8_t planes[4]);

// Whether a write's result depends on the latches: not in write mode 0 or 2
// with every bit written and no logical function.
bool GraphicsWriteUsesLatches();

// What a CPU read answers, by the read mode: the latch of the selected map
// (mode 0) or the colour compare result of the eight pixels (mode 1).
uint8_t GraphicsReadData(const uint8_t latches[4]);
