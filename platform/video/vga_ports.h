// The EGA/VGA adapter as the program sees it: I/O ports of the sequencer,
// graphics controller, attribute controller, DAC and input status register,
// and video memory at segment A000 through the adapter's read and write modes.
#pragma once

#include <cstdint>

constexpr uint16_t PortAttribute = 0x3C0;
constexpr uint16_t PortSequencerIndex = 0x3C4, PortSequencerData = 0x3C5;
constexpr uint16_t PortDacWriteIndex = 0x3C8, PortDacData = 0x3C9;
constexpr uint16_t PortGraphicsIndex = 0x3CE, PortGraphicsData = 0x3CF;
constexpr uint16_t PortInputStatus = 0x3DA;

void VgaOutPort(uint16_t port, uint8_t value);
uint8_t VgaInPort(uint16_t port);

// A byte of video memory at offset 0..0xFFFF of segment A000: a read fills the
// four latches and answers by the read mode; a write goes through the write
// mode, the map mask and the bit mask. Writes are paced by MRQ_VIDEO_RATE.
uint8_t VgaReadMemory(uint16_t offset);
void VgaWriteMemory(uint16_t offset, uint8_t value);

// The same as a read followed by a write of value at each of count bytes
// from offset (wrapping at 64 KiB), as a solid fill does, in one step: the
// planes, the latches and the time taken are those of the single accesses.
void VgaFillMemory(uint16_t offset, uint8_t value, uint16_t count);
