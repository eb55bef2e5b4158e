#include "platform/video/graphics_controller.h"

namespace {

constexpr int RegisterCount = 9;
// Mode 0, memory map A000 for 64 KiB in graphics, colour don't care on all
// planes, every bit written.
constexpr uint8_t DefaultRegisters[RegisterCount] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};

uint8_t index = 0;
uint8_t registers[RegisterCount];

uint8_t Expand(int bit) { return bit ? 0xFF : 0x00; }

uint8_t RotateRight(uint8_t value, int count) {
  if (count == 0) return value;
  return static_cast<uint8_t>((value >> count) | (value << (8 - count)));
}

// The logical function of the data rotate register, between data and latch.
uint8_t Combine(uint8_t data, uint8_t latch) {
  switch ((registers[GcDataRotate] >> 3) & 3) {
    case 1: return data & latch;
    case 2: return data | latch;
    case 3: return data ^ latch;
    default: return data;
  }
}

}  // namespace

void ResetGraphicsController() {
  index = 0;
  for (int i = 0; i < RegisterCount; ++i) registers[i] = DefaultRegisters[i];
}

void WriteGraphicsIndex(uint8_t value) { index = value & 0x0F; }

void WriteGraphicsData(uint8_t value) {
  if (index < RegisterCount) registers[index] = value;
}

uint8_t ReadGraphicsIndex() { return index; }

uint8_t ReadGraphicsData() { return index < RegisterCount ? registers[index] : 0xFF; }

void GraphicsWriteData(uint8_t cpuByte, const uint8_t latches[4], uint8_t planes[4]) {
  const int writeMode = registers[GcMode] & 3;
  const uint8_t rotated = RotateRight(cpuByte, registers[GcDataRotate] & 7);
  const uint8_t setReset = registers[GcSetReset];
  uint8_t bitMask = registers[GcBitMask];
  if (writeMode == 3) bitMask &= rotated;
  for (int p = 0; p < 4; ++p) {
    uint8_t data;
    switch (writeMode) {
      case 0:
        data = (registers[GcEnableSetReset] >> p) & 1 ? Expand((setReset >> p) & 1) : rotated;
        break;
      case 1:
        planes[p] = latches[p];  // latched copy: no function, no bit mask
        continue;
      case 2:
        data = Expand((cpuByte >> p) & 1);
        break;
      default:
        data = Expand((setReset >> p) & 1);
        break;
    }
    data = Combine(data, latches[p]);
    planes[p] = static_cast<uint8_t>((data & bitMask) | (latches[p] & ~bitMask));
  }
}

bool GraphicsWriteUsesLatches() {
  const int writeMode = registers[GcMode] & 3;
  return (writeMode != 0 && writeMode != 2) || (registers[GcDataRotate] & 0x18) != 0 || registers[GcBitMask] != 0xFF;
}

uint8_t GraphicsReadData(const uint8_t latches[4]) {
  if ((registers[GcMode] & 0x08) == 0) return latches[registers[GcReadMapSelect] & 3];
  // Read mode 1: a bit is set where the pixel's colour equals the colour
  // compare value in every plane that colour don't care includes.
  uint8_t differs = 0;
  for (int p = 0; p < 4; ++p) {
    if ((registers[GcColourDontCare] >> p) & 1) {
      differs |= latches[p] ^ Expand((registers[GcColourCompare] >> p) & 1);
    }
  }
  return static_cast<uint8_t>(~differs);
}
