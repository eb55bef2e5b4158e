// The converters of picture loading: rows of a pixel class become PlanarRows
// (four bit-plane sections of ceil(width / 8) bytes, plane 0 first).
#pragma once

#include <array>
#include <cstdint>

// The plane bits of a pixel's screen colour (bit n of the colour in bit 0 of
// byte n), by nibble for 4-bit rows, by palette index for byte rows and by
// grey level for 24-bit rows.
using PlaneBitsTable = std::array<uint32_t, 256>;

// The plane bits of a screen colour 0..15.
uint32_t PlaneBitsOf(uint8_t screenColour);

// What a converter looks up: a PlaneBitsTable for each place of a pixel in a
// group of 8, shifted to that place (the first pixel in bit 7 of each byte),
// so that the four plane bytes of a group are the OR of eight look-ups; and
// for each place of a pair of pixels in a group, the bits of both pixels by
// a byte holding the first one's table entry in its high nibble and the
// second one's in its low nibble (4-bit rows, and pairs of grey levels), so
// that four look-ups make a group. And for each plane, the palette indices
// whose screen colour has that plane's bit, as a set of 256 bits (bit v % 8
// of byte v / 8 for index v), which the vector code for byte rows tests.
struct PlacedPlaneBits {
  std::array<PlaneBitsTable, 8> atPlace;
  std::array<PlaneBitsTable, 4> atPairPlace;
  std::array<std::array<uint8_t, 32>, 4> planeSets;
};

PlacedPlaneBits PlacePlaneBits(const PlaneBitsTable& bits);

// Converts rowCount rows that lie inputRowBytes apart at input into rowCount
// PlanarRows written back to back at output. Pixels past the width read
// nothing and leave their bits clear.
using RowConverter = void (*)(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                              uint16_t width, const PlacedPlaneBits& bits, uint8_t* output);

// 1 bit a pixel: a set bit is colour 15, a clear bit colour 0 (no table).
void ConvertMonoRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, const PlacedPlaneBits& bits, uint8_t* output);
// Two pixels a byte, high nibble first.
void ConvertNibbleRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                       uint16_t width, const PlacedPlaneBits& bits, uint8_t* output);
// One palette index a pixel.
void ConvertByteRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, const PlacedPlaneBits& bits, uint8_t* output);
// Blue, green, red a pixel, through GreyLevel.
void ConvertBgrRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                    uint16_t width, const PlacedPlaneBits& bits, uint8_t* output);
// Red, green, blue a pixel, through GreyLevel.
void ConvertRgbRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                    uint16_t width, const PlacedPlaneBits& bits, uint8_t* output);
// The byte and 24-bit converters take AVX2 code on processors that have it,
// and the same plain code as elsewhere otherwise; for the tests, false makes
// them take the plain code everywhere.
void AllowVectorConverters(bool allowed);
