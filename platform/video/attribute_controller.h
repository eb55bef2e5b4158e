// The attribute controller of the EGA/VGA adapter (port 3C0): the 16 palette
// registers through which pixel values reach the DAC, and its flip-flop.
#pragma once

#include <cstdint>

constexpr uint8_t AttributeModeControl = 0x10, AttributeColourPlaneEnable = 0x12, AttributeColourSelect = 0x14;

// The values a 16-colour graphics mode sets: palette registers 0, 1, 2, 3,
// 4, 5, 20, 7, 56 to 63, all four planes enabled.
void ResetAttributeController();

// Port 3C0: written alternately as the index and as the data of that index.
void WriteAttributePort(uint8_t value);
uint8_t ReadAttributeIndex();  // port 3C0
uint8_t ReadAttributeData();   // port 3C1

// Reading the input status register puts the flip-flop back to the index.
void ResetAttributeFlipFlop();

// The 6-bit palette register a pixel value (0..15) selects.
uint8_t AttributePaletteValue(uint8_t pixelValue);

// The DAC register a pixel value selects: the palette register with the
// colour select bits above it.
uint8_t AttributeDacIndex(uint8_t pixelValue);

// Grows with every register write.
uint32_t AttributeChanges();
