#include "player/pictures/row_converters.h"

#include <array>
#include <cstring>

#include "player/pictures/colour_reduction.h"

namespace {

// Colour c spread over a 32-bit word: bit n of c in bit 0 of byte n. Shifting
// the word left once per pixel builds the four plane bytes of 8 pixels at once.
constexpr uint32_t PlaneBits[16] = {
    0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001, 0x00010100, 0x00010101,
    0x01000000, 0x01000001, 0x01000100, 0x01000101, 0x01010000, 0x01010001, 0x01010100, 0x01010101,
};

// The loop all colour converters share; bitsAt(row, x) gives the PlaneBits
// of pixel x's screen colour. Groups of 8 pixels inside the width take one
// look-up a pixel; the last group of a width that is not a multiple of 8
// leaves the bits of the missing pixels clear.
template <typename BitsAt>
void ConvertRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes, uint16_t width,
                 uint8_t* output, BitsAt bitsAt) {
  uint32_t planeBytes = (static_cast<uint32_t>(width) + 7) / 8;
  uint32_t wholeGroups = width / 8u;
  for (uint32_t row = 0; row < rowCount; ++row) {
    const uint8_t* in = input + row * inputRowBytes;
    uint8_t* out = output + row * 4 * planeBytes;
    for (uint32_t k = 0; k < planeBytes; ++k) {
      uint32_t first = k * 8;
      uint32_t bits = 0;
      if (k < wholeGroups) {
        // Written out: eight independent look-ups, no loop to run.
        bits = bitsAt(in, first) << 7 | bitsAt(in, first + 1) << 6 | bitsAt(in, first + 2) << 5 |
               bitsAt(in, first + 3) << 4 | bitsAt(in, first + 4) << 3 | bitsAt(in, first + 5) << 2 |
               bitsAt(in, first + 6) << 1 | bitsAt(in, first + 7);
      } else {
        for (uint32_t i = 0; first + i < width; ++i) bits |= bitsAt(in, first + i) << (7 - i);
      }
      out[k] = static_cast<uint8_t>(bits);
      out[planeBytes + k] = static_cast<uint8_t>(bits >> 8);
      out[2 * planeBytes + k] = static_cast<uint8_t>(bits >> 16);
      out[3 * planeBytes + k] = static_cast<uint8_t>(bits >> 24);
    }
  }
}

// GreyLevel by look-ups: the weighted sum from one table per component and
// the level of every sum. Three multiplies and a division a pixel would keep
// the multiplier busy; the tables take loads instead, and fit the first-level cache.
struct GreyTables {
  std::array<uint16_t, 256> red, green, blue;
  std::array<uint8_t, 25501> levelOfSum;
};

constexpr GreyTables MakeGreyTables() {
  GreyTables tables = {};
  for (uint32_t c = 0; c < 256; ++c) {
    tables.red[c] = static_cast<uint16_t>(30 * c);
    tables.green[c] = static_cast<uint16_t>(59 * c);
    tables.blue[c] = static_cast<uint16_t>(11 * c);
  }
  for (uint32_t sum = 0; sum < tables.levelOfSum.size(); ++sum) {
    tables.levelOfSum[sum] = static_cast<uint8_t>(sum / 1600);
  }
  return tables;
}

constexpr GreyTables Grey = MakeGreyTables();

}  // namespace

uint32_t PlaneBitsOf(uint8_t screenColour) { return PlaneBits[screenColour & 15]; }

void ConvertMonoRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, const PlaneBitsTable&, uint8_t* output) {
  uint32_t planeBytes = (static_cast<uint32_t>(width) + 7) / 8;
  for (uint32_t row = 0; row < rowCount; ++row) {
    const uint8_t* in = input + row * inputRowBytes;
    uint8_t* out = output + row * 4 * planeBytes;
    for (uint32_t plane = 0; plane < 4; ++plane) std::memcpy(out + plane * planeBytes, in, planeBytes);
  }
}

// The tables are copied into locals, so the look-ups are not reloaded after
// every byte written.

void ConvertNibbleRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                       uint16_t width, const PlaneBitsTable& bits, uint8_t* output) {
  uint32_t bitsOfNibble[16];
  for (int nibble = 0; nibble < 16; ++nibble) bitsOfNibble[nibble] = bits[nibble];
  ConvertRows(input, rowCount, inputRowBytes, width, output, [&bitsOfNibble](const uint8_t* in, uint32_t x) {
    return bitsOfNibble[(in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15];
  });
}

void ConvertByteRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, const PlaneBitsTable& bits, uint8_t* output) {
  const PlaneBitsTable bitsOfValue = bits;
  ConvertRows(input, rowCount, inputRowBytes, width, output,
              [&bitsOfValue](const uint8_t* in, uint32_t x) { return bitsOfValue[in[x]]; });
}

void ConvertRgbRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                    uint16_t width, const PlaneBitsTable& bits, uint8_t* output) {
  uint32_t bitsOfLevel[16];
  for (int level = 0; level < 16; ++level) bitsOfLevel[level] = bits[level];
  ConvertRows(input, rowCount, inputRowBytes, width, output, [&bitsOfLevel](const uint8_t* in, uint32_t x) {
    const uint8_t* pixel = in + 3 * x;
    return bitsOfLevel[Grey.levelOfSum[Grey.red[pixel[2]] + Grey.green[pixel[1]] + Grey.blue[pixel[0]]] & 15];
  });
}
