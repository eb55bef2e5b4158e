/*
 * Keeps the registers behind a single port that takes an index and then its data, with a flip-flop
 * remembering which comes next. Pixel values pass through these registers to a 6-bit palette value
 * and from there to a DAC index.
 */
#include "platform/video/attribute_controller.h"

namespace {

constexpr int RegisterCount = 0x15;  // 16 palette registers, mode, overscan, plane enable, panning, colour select
constexpr uint8_t DefaultRegisters[RegisterCount] = {0,  1,  2,  3,  4,  5,  20, 7,    56,   57, 58,
                                                     59, 60, 61, 62, 63, 0x01, 0x00, 0x0F, 0x00, 0x00};

uint8_t index = 0;         // bits 0..4 the register, bit 5 palette address source
bool dataNext = false;     // the flip-flop: the next write is data
uint8_t registers[RegisterCount];
uint32_t changes = 0;

}  // namespace

void ResetAttributeController() {
  index = 0x20;
  dataNext = false;
  for (int i = 0; i < RegisterCount; ++i) registers[i] = DefaultRegisters[i];
  ++changes;
}

void WriteAttributePort(uint8_t value) {
  if (!dataNext) {
    index = value & 0x3F;
  } else if ((index & 0x1F) < RegisterCount) {
    registers[index & 0x1F] = value;
    ++changes;
  }
  // Turns even when the index names no register, so that index and data writes stay in step.
  dataNext = !dataNext;
}

uint8_t ReadAttributeIndex() { return index; }

uint8_t ReadAttributeData() { return (index & 0x1F) < RegisterCount ? registers[index & 0x1F] : 0xFF; }

void ResetAttributeFlipFlop() { dataNext = false; }

uint8_t AttributePaletteValue(uint8_t pixelValue) {
  // A disabled plane counts as 0: with plane enable 0x07, pixel value 12 uses palette register 4.
  return registers[pixelValue & registers[AttributeColourPlaneEnable] & 0x0F] & 0x3F;
}

uint8_t AttributeDacIndex(uint8_t pixelValue) {
  uint8_t value = AttributePaletteValue(pixelValue);
  const uint8_t select = registers[AttributeColourSelect];
  // With mode bit 7 set, select bits 0 and 1 replace palette bits 4 and 5: palette 0x14 with
  // select 0x03 gives 0x34.
  if (registers[AttributeModeControl] & 0x80) value = static_cast<uint8_t>((value & 0x0F) | ((select & 0x03) << 4));
  return static_cast<uint8_t>(value | ((select & 0x0C) << 4));
}

uint32_t AttributeChanges() { return changes; }
