#include "player/pictures/row_converters.h"

#include <algorithm>
#include <cstring>

#include "player/pictures/colour_reduction.h"

namespace {

// Colour c spread over a 32-bit word: bit n of c in bit 0 of byte n. Shifting
// the word left once per pixel builds the four plane bytes of 8 pixels at once.
constexpr uint32_t PlaneBits[16] = {
    0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001, 0x00010100, 0x00010101,
    0x01000000, 0x01000001, 0x01000100, 0x01000101, 0x01010000, 0x01010001, 0x01010100, 0x01010101,
};

// The loop all colour converters share; colourAt(row, x) gives the screen
// colour of pixel x of a row.
template <typename ColourAt>
void ConvertRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes, uint16_t width,
                 uint8_t* output, ColourAt colourAt) {
  uint32_t planeBytes = (static_cast<uint32_t>(width) + 7) / 8;
  for (uint32_t row = 0; row < rowCount; ++row) {
    const uint8_t* in = input + row * inputRowBytes;
    uint8_t* out = output + row * 4 * planeBytes;
    for (uint32_t k = 0; k < planeBytes; ++k) {
      uint32_t first = k * 8;
      uint32_t pixels = std::min<uint32_t>(8, width - first);
      uint32_t bits = 0;
      for (uint32_t i = 0; i < 8; ++i) {
        bits <<= 1;
        if (i < pixels) bits |= PlaneBits[colourAt(in, first + i)];
      }
      out[k] = static_cast<uint8_t>(bits);
      out[planeBytes + k] = static_cast<uint8_t>(bits >> 8);
      out[2 * planeBytes + k] = static_cast<uint8_t>(bits >> 16);
      out[3 * planeBytes + k] = static_cast<uint8_t>(bits >> 24);
    }
  }
}

}  // namespace

void ConvertMonoRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, uint8_t* output) {
  uint32_t planeBytes = (static_cast<uint32_t>(width) + 7) / 8;
  for (uint32_t row = 0; row < rowCount; ++row) {
    const uint8_t* in = input + row * inputRowBytes;
    uint8_t* out = output + row * 4 * planeBytes;
    for (uint32_t plane = 0; plane < 4; ++plane) std::memcpy(out + plane * planeBytes, in, planeBytes);
  }
}

void ConvertNibbleRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                       uint16_t width, uint8_t* output) {
  ConvertRows(input, rowCount, inputRowBytes, width, output, [](const uint8_t* in, uint32_t x) {
    return ColourSlotMap[(in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15];
  });
}

void ConvertByteRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, uint8_t* output) {
  uint8_t colourOfValue[256];
  // ByteColourMap names a picture colour 0..15 for every value once colours are chosen.
  for (int value = 0; value < 256; ++value) colourOfValue[value] = ColourSlotMap[ByteColourMap[value] & 15];
  ConvertRows(input, rowCount, inputRowBytes, width, output,
              [&colourOfValue](const uint8_t* in, uint32_t x) { return colourOfValue[in[x]]; });
}

void ConvertRgbRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                    uint16_t width, uint8_t* output) {
  ConvertRows(input, rowCount, inputRowBytes, width, output, [](const uint8_t* in, uint32_t x) {
    const uint8_t* pixel = in + 3 * x;
    return ColourSlotMap[GreyLevel(pixel[2], pixel[1], pixel[0])];
  });
}
