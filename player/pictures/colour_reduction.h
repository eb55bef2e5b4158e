// The colour decisions of picture loading: 16 colours out of an 8-bit
// palette, grey levels of 24-bit pixels, and their places on the screen.
#pragma once

#include <array>
#include <cstdint>

#include "player/base/palettes.h"

using SixteenColours = std::array<RgbColour, 16>;

using ColourCounts = std::array<int32_t, 256>;  // pixel value -> count

extern const SixteenColours GreyPalette;

// Start-up step: the reserved colours, and no colours chosen or placed.
void StartColourReduction();
// Screen indices kept close to the colours the user interface draws with
// (black, white, light grey, grey): 0, 15, 14, 13.
const std::array<uint8_t, 4>& ReservedColours();

// Chooses 16 of an 8-bit picture's palette entries from the counts of its
// pixel values; the results are read below.
void ChooseSixteenColours(const Palette& palette, const ColourCounts& counts);
const std::array<uint8_t, 16>& ChosenColours();    // list place -> palette index
const std::array<uint8_t, 256>& NearestColours();  // pixel value -> chosen palette index
const std::array<uint8_t, 256>& ByteColourMap();   // pixel value -> picture colour 0..15
// The picture's colours for an 8-bit picture: the palette at the chosen places.
SixteenColours ChosenPictureColours();

// Places the picture's 16 colours on screen indices; the results are read below.
void AssignScreenColours(const SixteenColours& pictureColours);
const std::array<uint8_t, 16>& ColourSlotMap();    // picture colour -> screen index
const SixteenColours& AssignedScreenColours();     // the palette in screen index order

// 0..15: (30 red + 59 green + 11 blue) div 1600. The 24-bit row converter
// makes the same levels its own way, a row at a time; its tests check every
// colour against this.
inline uint8_t GreyLevel(uint8_t red, uint8_t green, uint8_t blue) {
  // The weighted sum is at most 25500, so it is the same in 16 bits; 32-bit
  // arithmetic only spares the compiler byte-sized multiplies.
  uint32_t sum = 30u * red + 59u * green + 11u * blue;
  return static_cast<uint8_t>(sum / 1600);
}
