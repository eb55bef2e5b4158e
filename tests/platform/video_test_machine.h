// Set-up shared by the tests of the emulated video adapter, its library and
// its display: a headless machine on the virtual clock, and direct access to
// the planes and registers that does not go through the code under test.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/dos_clock.h"
#include "platform/dos/machine_config.h"
#include "platform/dos/script.h"
#include "platform/graphics/graphics.h"
#include "platform/host/display.h"
#include "platform/video/graphics_controller.h"
#include "platform/video/sequencer.h"
#include "platform/video/vga_ports.h"
#include "platform/video/video_memory.h"

// A machine with the given adapter, headless, on the virtual clock at 0 ms,
// without script, record or write pacing; the adapter in text mode.
inline void StartVideoMachine(EmulatedAdapter adapter = EmulatedAdapter::Vga) {
  CloseGraph();
  MutableMachine() = MachineConfig{};
  MutableMachine().video = VideoOutput::Headless;
  MutableMachine().adapter = adapter;
  MutableMachine().clock = ClockKind::Virtual;
  MutableMachine().videoRate = 0;
  StartClock();
  StartScript();
  StartDisplay();
}

// Leaves graphics mode and puts the settings back to their defaults.
inline void StopVideoMachine() {
  CloseGraph();
  MutableMachine() = MachineConfig{};
  MutableMachine().video = VideoOutput::Headless;
  StartClock();
  StartScript();
  StartDisplay();
}

inline void SetGc(uint8_t index, uint8_t value) {
  VgaOutPort(PortGraphicsIndex, index);
  VgaOutPort(PortGraphicsData, value);
}

inline void SetMapMask(uint8_t mask) {
  VgaOutPort(PortSequencerIndex, SequencerMapMaskIndex);
  VgaOutPort(PortSequencerData, mask);
}

inline uint8_t PlaneByte(int plane, uint16_t offset) { return VideoPlane(plane)[offset]; }

// The colour of a screen pixel straight from the planes, 80 bytes a line.
inline int PlanePixel(int x, int y) {
  int colour = 0;
  for (int p = 0; p < 4; ++p) colour |= ((PlaneByte(p, static_cast<uint16_t>(y * 80 + x / 8)) >> (7 - x % 8)) & 1) << p;
  return colour;
}

// Stores the four plane bytes at offset (write mode 0, one plane at a time,
// no set/reset, every bit), leaving the registers at their defaults.
inline void StorePlanes(uint16_t offset, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
  const uint8_t bytes[4] = {p0, p1, p2, p3};
  SetGc(GcMode, 0x00);
  SetGc(GcDataRotate, 0x00);
  SetGc(GcEnableSetReset, 0x00);
  SetGc(GcBitMask, 0xFF);
  for (int p = 0; p < 4; ++p) {
    SetMapMask(static_cast<uint8_t>(1 << p));
    VgaWriteMemory(offset, bytes[p]);
  }
  SetMapMask(0x0F);
}
