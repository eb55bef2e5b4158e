/*
 * Models an index and data register pair: the index written first selects the register that later
 * data accesses reach, without advancing by itself.
 */
#include "platform/video/sequencer.h"

namespace {

constexpr int RegisterCount = 5;  // reset, clocking mode, map mask, character map, memory mode
constexpr uint8_t DefaultRegisters[RegisterCount] = {0x03, 0x01, 0x0F, 0x00, 0x06};

uint8_t index = 0;
uint8_t registers[RegisterCount];

}  // namespace

void ResetSequencer() {
  index = 0;
  for (int i = 0; i < RegisterCount; ++i) registers[i] = DefaultRegisters[i];
}

// Three bits still allow 5 to 7: data writes there are dropped and reads give FF.
void WriteSequencerIndex(uint8_t value) { index = value & 0x07; }

void WriteSequencerData(uint8_t value) {
  if (index < RegisterCount) registers[index] = value;
}

uint8_t ReadSequencerIndex() { return index; }

uint8_t ReadSequencerData() { return index < RegisterCount ? registers[index] : 0xFF; }

uint8_t SequencerMapMask() { return registers[SequencerMapMaskIndex] & 0x0F; }
