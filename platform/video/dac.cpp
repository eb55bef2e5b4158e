/*
 * Holds the colour registers and two independent port cursors, one for writing and one for
 * reading. Each cursor pairs a register index with a step through red, green and blue, and moves
 * on after the third component. Whole-colour access goes straight to the registers and leaves both
 * cursors alone.
 */
#include "platform/video/dac.h"

namespace {

DacColour colours[256];
uint8_t writeIndex = 0, readIndex = 0;
uint8_t pending[3];    // components written so far for the write index
int writeStep = 0, readStep = 0;
uint32_t changes = 0;

uint8_t Component(const DacColour& colour, int step) {
  return step == 0 ? colour.red : step == 1 ? colour.green : colour.blue;
}

}  // namespace

void ResetDac() {
  for (int i = 0; i < 256; ++i) colours[i] = i < 64 ? EgaPaletteColour(static_cast<uint8_t>(i)) : DacColour{};
  writeIndex = readIndex = 0;
  writeStep = readStep = 0;
  ++changes;
}

void WriteDacWriteIndex(uint8_t value) {
  writeIndex = value;
  // Starts again at red, dropping any components of an unfinished colour.
  writeStep = 0;
}

void WriteDacReadIndex(uint8_t value) {
  readIndex = value;
  readStep = 0;
}

void WriteDacData(uint8_t value) {
  // Components wait in pending until blue arrives, so the display never reads a half-written
  // colour.
  pending[writeStep++] = value & 0x3F;
  if (writeStep == 3) {
    colours[writeIndex++] = DacColour{pending[0], pending[1], pending[2]};  // 8-bit index wraps at 256
    writeStep = 0;
    ++changes;
  }
}

uint8_t ReadDacData() {
  uint8_t value = Component(colours[readIndex], readStep++);
  if (readStep == 3) {
    // Wraps from 255 to 0, like the write index.
    ++readIndex;
    readStep = 0;
  }
  return value;
}

uint8_t ReadDacWriteIndex() { return writeIndex; }

void SetDacColour(uint8_t index, DacColour colour) {
  colours[index] = DacColour{static_cast<uint8_t>(colour.red & 0x3F), static_cast<uint8_t>(colour.green & 0x3F),
                             static_cast<uint8_t>(colour.blue & 0x3F)};
  ++changes;
}

DacColour GetDacColour(uint8_t index) { return colours[index]; }

DacColour EgaPaletteColour(uint8_t paletteValue) {
  auto level = [paletteValue](int primary, int secondary) {
    // Palette value 20 (binary 010100) has the red primary and green secondary bits set, giving
    // 42, 21, 0: brown.
    return static_cast<uint8_t>(((paletteValue >> primary) & 1) * 42 + ((paletteValue >> secondary) & 1) * 21);
  };
  return DacColour{level(2, 5), level(1, 4), level(0, 3)};
}

uint32_t DacChanges() { return changes; }
