// The converters of picture loading: rows of a pixel class become PlanarRows
// (four bit-plane sections of ceil(width / 8) bytes, plane 0 first).
#pragma once

#include <cstdint>

// Converts rowCount rows that lie inputRowBytes apart at input into rowCount
// PlanarRows written back to back at output. They only look up tables:
// ColourSlotMap, and ByteColourMap for the byte rows. Pixels past the width
// read nothing and leave their bits clear.
using RowConverter = void (*)(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                              uint16_t width, uint8_t* output);

// 1 bit a pixel: a set bit is colour 15, a clear bit colour 0.
void ConvertMonoRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, uint8_t* output);
// Two pixels a byte, high nibble first, through ColourSlotMap.
void ConvertNibbleRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                       uint16_t width, uint8_t* output);
// One palette index a pixel, through ByteColourMap and ColourSlotMap.
void ConvertByteRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, uint8_t* output);
// Blue, green, red a pixel, through GreyLevel and ColourSlotMap.
void ConvertRgbRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                    uint16_t width, uint8_t* output);
