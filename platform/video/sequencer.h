// The sequencer of the EGA/VGA adapter (ports 3C4/3C5): an index register
// and the data registers, of which the map mask selects the planes written.
#pragma once

#include <cstdint>

constexpr uint8_t SequencerMapMaskIndex = 2;

// The values a 16-colour graphics mode sets.
void ResetSequencer();

void WriteSequencerIndex(uint8_t value);
void WriteSequencerData(uint8_t value);
uint8_t ReadSequencerIndex();
uint8_t ReadSequencerData();

// Planes that CPU writes reach: bits 0..3.
uint8_t SequencerMapMask();
