#include "player/pictures/row_converters.h"

#include <array>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define MRQ_VECTOR_CONVERTERS 1
#endif

namespace {

// Colour c spread over a 32-bit word: bit n of c in bit 0 of byte n. Shifted
// left by 7 - i for pixel i of a group of 8, the words of the group ORed
// together are the group's four plane bytes.
constexpr uint32_t PlaneBits[16] = {
    0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001, 0x00010100, 0x00010101,
    0x01000000, 0x01000001, 0x01000100, 0x01000101, 0x01010000, 0x01010001, 0x01010100, 0x01010101,
};

// Four bytes to consecutive places, low byte first (the compiler makes one
// store of them).
void StoreFourBytes(uint8_t* at, uint32_t bytes) {
  at[0] = static_cast<uint8_t>(bytes);
  at[1] = static_cast<uint8_t>(bytes >> 8);
  at[2] = static_cast<uint8_t>(bytes >> 16);
  at[3] = static_cast<uint8_t>(bytes >> 24);
}

// The loop all colour converters share. groupBits(row, first) gives the four
// plane bytes of the whole group of 8 pixels from pixel first on;
// bitsAt(row, x, place) gives the plane bits of pixel x's screen colour
// shifted to its place in its group, for the last group of a width that is
// not a multiple of 8, whose missing pixels leave their bits clear. Both
// take what they look up from PlacedPlaneBits.
template <typename GroupBits, typename BitsAt>
void ConvertRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes, uint16_t width,
                 uint8_t* output, GroupBits groupBits, BitsAt bitsAt) {
  uint32_t planeBytes = (static_cast<uint32_t>(width) + 7) / 8;
  uint32_t wholeGroups = width / 8u;
  for (uint32_t row = 0; row < rowCount; ++row) {
    const uint8_t* in = input + row * inputRowBytes;
    uint8_t* out = output + row * 4 * planeBytes;
    uint32_t k = 0;
    // Four groups at a time, their plane bytes regrouped by plane: four
    // stores of four bytes instead of sixteen of one.
    for (; k + 4 <= wholeGroups; k += 4) {
      const uint32_t g0 = groupBits(in, k * 8), g1 = groupBits(in, k * 8 + 8);
      const uint32_t g2 = groupBits(in, k * 8 + 16), g3 = groupBits(in, k * 8 + 24);
      // Planes 0 and 2, and planes 1 and 3, of two groups each.
      const uint32_t even01 = (g0 & 0x00FF00FF) | (g1 & 0x00FF00FF) << 8;
      const uint32_t odd01 = (g0 >> 8 & 0x00FF00FF) | (g1 & 0xFF00FF00);
      const uint32_t even23 = (g2 & 0x00FF00FF) | (g3 & 0x00FF00FF) << 8;
      const uint32_t odd23 = (g2 >> 8 & 0x00FF00FF) | (g3 & 0xFF00FF00);
      StoreFourBytes(out + k, (even01 & 0xFFFF) | even23 << 16);
      StoreFourBytes(out + planeBytes + k, (odd01 & 0xFFFF) | odd23 << 16);
      StoreFourBytes(out + 2 * planeBytes + k, even01 >> 16 | (even23 & 0xFFFF0000));
      StoreFourBytes(out + 3 * planeBytes + k, odd01 >> 16 | (odd23 & 0xFFFF0000));
    }
    for (; k < planeBytes; ++k) {
      uint32_t first = k * 8;
      uint32_t bits = 0;
      if (k < wholeGroups) {
        bits = groupBits(in, first);
      } else {
        for (uint32_t i = 0; first + i < width; ++i) bits |= bitsAt(in, first + i, i);
      }
      out[k] = static_cast<uint8_t>(bits);
      out[planeBytes + k] = static_cast<uint8_t>(bits >> 8);
      out[2 * planeBytes + k] = static_cast<uint8_t>(bits >> 16);
      out[3 * planeBytes + k] = static_cast<uint8_t>(bits >> 24);
    }
  }
}

// GreyLevel without a division: (sum / 64) * 2622 / 65536 equals sum / 1600
// for every weighted sum up to 25500 (the largest). The sum and its quotient
// by 64 fit 16 bits and the rest is the upper half of a 16-bit product, so
// that the compiler works on eight sums at once.
constexpr uint16_t GreyLevelOfSum(uint16_t sum) {
  return static_cast<uint16_t>(static_cast<uint32_t>(sum >> 6) * 2622 >> 16);
}

constexpr bool GreyLevelOfSumIsExact() {
  for (uint32_t sum = 0; sum <= 25500; ++sum) {
    if (GreyLevelOfSum(static_cast<uint16_t>(sum)) != sum / 1600) return false;
  }
  return true;
}
static_assert(GreyLevelOfSumIsExact());

// The grey levels of a 24-bit row, by bytes rather than pixels: level[j] is
// that of the three bytes from j on, so level[3 x] is pixel x's (blue, green,
// red) and the rest go unused. One loop over consecutive bytes, with no
// picking of every third one, is what the compiler turns into vector code;
// doing three times the work that way is still far cheaper than a pixel at
// a time. Room for the widest row a 16-bit width allows.
std::array<uint8_t, 3 * UINT16_MAX> levelOfByte;

// The levels of blocks of BlockBytes bytes; a block reads the two bytes
// after it as well. They are made in a local array, which the compiler knows
// the row does not overlap, and copied out.
constexpr uint32_t BlockBytes = 48;

// The level of the three bytes from bytes on, taken as blue, green, red,
// or as red, green, blue.
template <bool RedFirst>
uint8_t LevelAt(const uint8_t* bytes) {
  const uint16_t blue = RedFirst ? bytes[2] : bytes[0];
  const uint16_t red = RedFirst ? bytes[0] : bytes[2];
  return static_cast<uint8_t>(GreyLevelOfSum(static_cast<uint16_t>(11 * blue + 59 * bytes[1] + 30 * red)));
}

template <bool RedFirst>
void LevelsOfBlock(const uint8_t* in, uint8_t* levels) {
  uint8_t block[BlockBytes];
  for (uint32_t j = 0; j < BlockBytes; ++j) block[j] = LevelAt<RedFirst>(in + j);
  std::memcpy(levels, block, BlockBytes);
}

template <bool RedFirst>
void LevelsOfRow(const uint8_t* in, uint32_t rowBytes) {
  uint32_t j = 0;
  for (; j + BlockBytes + 2 <= rowBytes; j += BlockBytes) LevelsOfBlock<RedFirst>(in + j, levelOfByte.data() + j);
  // The pixels near the end, whose blocks would read past the row.
  for (; j < rowBytes; j += 3) levelOfByte[j] = LevelAt<RedFirst>(in + j);
}

// Row by row: the levels are made for the whole row first, then looked up
// as pixel values are.
template <bool RedFirst>
void ConvertTrueColourRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                           uint16_t width, const PlacedPlaneBits& bits, uint8_t* output) {
  const uint32_t planarRowBytes = 4 * ((static_cast<uint32_t>(width) + 7) / 8);
  for (uint32_t row = 0; row < rowCount; ++row) {
    LevelsOfRow<RedFirst>(input + row * inputRowBytes, 3u * width);
    ConvertRows(
        levelOfByte.data(), 1, 0, width, output + row * planarRowBytes,
        [&bits](const uint8_t* levels, uint32_t first) {
          const uint8_t* level = levels + 3 * first;
          return bits.atPlace[0][level[0]] | bits.atPlace[1][level[3]] | bits.atPlace[2][level[6]] |
                 bits.atPlace[3][level[9]] | bits.atPlace[4][level[12]] | bits.atPlace[5][level[15]] |
                 bits.atPlace[6][level[18]] | bits.atPlace[7][level[21]];
        },
        [&bits](const uint8_t* levels, uint32_t x, uint32_t place) { return bits.atPlace[place][levels[3 * x]]; });
  }
}

#ifdef MRQ_VECTOR_CONVERTERS
// The vector code, for processors with AVX2; 32 pixels at a time, 16 in
// each 128-bit lane. Each 8 pixels are taken in reverse order, so that a
// byte mask of one plane bit of their screen colours is that plane's byte
// (the first pixel in bit 7), and the mask of 32 is four plane bytes.
bool vectorConvertersAllowed = true;

bool UseVectorCode() {
  static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  return avx2 && vectorConvertersAllowed;
}

// The bits of a group's plane masks that belong to its first count pixels.
uint32_t KeptBits(uint32_t count) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) kept |= 0x80u >> (i % 8) << (i / 8 * 8);
  return kept;
}

// Bytes of a plane mask to consecutive places, the first in the low 8 bits.
void StorePlaneBytes(uint8_t* at, uint32_t bytes, uint32_t count) {
  if (count == 4) return StoreFourBytes(at, bytes);
  for (uint32_t i = 0; i < count; ++i) at[i] = static_cast<uint8_t>(bytes >> 8 * i);
}

// The four plane masks of a group of 32 pixels: plane p's four bytes in
// plane[p], the first in the low 8 bits.
struct PlaneMasks {
  uint32_t plane[4];
};

// Plane p's mask of a group whose screen colours lie one in each byte.
template <int Plane>
__attribute__((target("avx2"), always_inline)) inline uint32_t PlaneMask(__m256i colours) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(colours, 7 - Plane)));
}

// Writes a group's plane masks at out, plane p planeBytes further on than
// plane p - 1: the first count bytes of each, of the bits in kept. Written
// out: with a loop the compiler goes through memory.
__attribute__((always_inline)) inline void StorePlanes(const PlaneMasks& masks, uint8_t* out, uint32_t planeBytes,
                                                      uint32_t kept, uint32_t count) {
  StorePlaneBytes(out, masks.plane[0] & kept, count);
  StorePlaneBytes(out + planeBytes, masks.plane[1] & kept, count);
  StorePlaneBytes(out + 2 * planeBytes, masks.plane[2] & kept, count);
  StorePlaneBytes(out + 3 * planeBytes, masks.plane[3] & kept, count);
}

// Converts rows group by group, groupMasks(in) giving the plane masks of the
// 32 pixels at in. The last pixels of a width that is not a multiple of 32
// come from a copy with zeros behind them, and their bits are cleared.
template <uint32_t PixelBytes, typename GroupMasks>
__attribute__((target("avx2"), always_inline)) inline void ConvertGroups(const uint8_t* input, uint16_t rowCount,
                                                                        uint16_t inputRowBytes, uint16_t width,
                                                                        uint8_t* output, GroupMasks groupMasks) {
  constexpr uint32_t GroupBytes = 32 * PixelBytes;
  const uint32_t planeBytes = (static_cast<uint32_t>(width) + 7) / 8;
  const uint32_t groups = width / 32u, rest = width % 32u;
  for (uint32_t row = 0; row < rowCount; ++row) {
    const uint8_t* in = input + row * inputRowBytes;
    uint8_t* out = output + row * 4 * planeBytes;
    for (uint32_t g = 0; g < groups; ++g) StorePlanes(groupMasks(in + GroupBytes * g), out + 4 * g, planeBytes, ~0u, 4);
    if (rest == 0) continue;
    uint8_t last[GroupBytes] = {};
    std::memcpy(last, in + GroupBytes * groups, PixelBytes * rest);
    StorePlanes(groupMasks(last), out + 4 * groups, planeBytes, KeptBits(rest), (rest + 7) / 8);
  }
}

// Byte rows. A pixel's bit of a plane is bit v % 8 of byte v / 8 of the
// plane's set for its index v: a shuffle of each half of the set by v / 8
// and a blend by v's top bit give that byte, and a shuffle by v % 8 the bit
// to test.
struct PlaneSetHalves {
  __m256i low[4];  // in both lanes, the first and the last 16 bytes
  __m256i high[4];
};

template <int Plane>
__attribute__((target("avx2"), always_inline)) inline uint32_t ByteGroupPlane(const PlaneSetHalves& sets,
                                                                             __m256i values, __m256i byteAt,
                                                                             __m256i bit) {
  const __m256i set = _mm256_blendv_epi8(_mm256_shuffle_epi8(sets.low[Plane], byteAt),
                                         _mm256_shuffle_epi8(sets.high[Plane], byteAt), values);
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(set, bit), bit)));
}

__attribute__((target("avx2"))) void ConvertByteRowsAvx2(const uint8_t* input, uint16_t rowCount,
                                                         uint16_t inputRowBytes, uint16_t width,
                                                         const PlacedPlaneBits& bits, uint8_t* output) {
  PlaneSetHalves sets;
  for (int plane = 0; plane < 4; ++plane) {
    const uint8_t* set = bits.planeSets[plane].data();
    sets.low[plane] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set)));
    sets.high[plane] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set + 16)));
  }
  const __m256i reversed = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                            7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const __m256i bitOf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                         1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
  const auto groupMasks = [&](const uint8_t* in) __attribute__((target("avx2"), always_inline)) {
    const __m256i values = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), reversed);
    const __m256i byteAt = _mm256_and_si256(_mm256_srli_epi16(values, 3), _mm256_set1_epi8(15));
    const __m256i bit = _mm256_shuffle_epi8(bitOf, _mm256_and_si256(values, _mm256_set1_epi8(7)));
    return PlaneMasks{{ByteGroupPlane<0>(sets, values, byteAt, bit), ByteGroupPlane<1>(sets, values, byteAt, bit),
                       ByteGroupPlane<2>(sets, values, byteAt, bit), ByteGroupPlane<3>(sets, values, byteAt, bit)}};
  };
  ConvertGroups<1>(input, rowCount, inputRowBytes, width, output, groupMasks);
}

// 24-bit rows. Byte shuffles gather each pixel's blue and green bytes side
// by side and its red byte alone, one multiply-add and one multiply give the
// weighted sums of GreyLevelOfSum, and a 16-entry shuffle gives the levels'
// screen colours. A lane takes 16 pixels, from the three 16-byte pieces of
// their 48 bytes: the first 8 pixels lie in pieces 0 and 1, the last 8 in
// pieces 1 and 2.
struct GroupShuffles {
  __m256i blueGreen[2][2];  // the first and the last 8 pixels, by piece
  __m256i red[2][2];
};

// Lane source: byte 3 p + offset of the 16 pixels for the pixel a byte
// takes, or none (a zero byte) for the high bytes of the red lanes; the same
// in both lanes.
__attribute__((target("avx2"))) __m256i PieceShuffle(const int (&sources)[16], int piece) {
  alignas(16) int8_t bytes[16];
  for (int i = 0; i < 16; ++i) {
    const int at = sources[i] - 16 * piece;
    bytes[i] = static_cast<int8_t>(at >= 0 && at < 16 ? at : -128);
  }
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

template <bool RedFirst>
__attribute__((target("avx2"))) GroupShuffles MakeGroupShuffles() {
  constexpr int Blue = RedFirst ? 2 : 0, Red = RedFirst ? 0 : 2;
  GroupShuffles shuffles;
  for (int half = 0; half < 2; ++half) {
    int blueGreen[16], red[16];
    for (int i = 0; i < 8; ++i) {
      const int pixel = 8 * half + 7 - i;
      blueGreen[2 * i] = 3 * pixel + Blue;
      blueGreen[2 * i + 1] = 3 * pixel + 1;
      red[2 * i] = 3 * pixel + Red;
      red[2 * i + 1] = -1;
    }
    for (int piece = 0; piece < 2; ++piece) {
      shuffles.blueGreen[half][piece] = PieceShuffle(blueGreen, half + piece);
      shuffles.red[half][piece] = PieceShuffle(red, half + piece);
    }
  }
  return shuffles;
}

__attribute__((target("avx2"), always_inline)) inline __m256i Gathered(const __m256i (&shuffles)[2], __m256i piece,
                                                                      __m256i next) {
  return _mm256_or_si256(_mm256_shuffle_epi8(piece, shuffles[0]), _mm256_shuffle_epi8(next, shuffles[1]));
}

// The levels of 8 pixels of each lane, one in each 16-bit part, from the
// two pieces that hold them.
__attribute__((target("avx2"), always_inline)) inline __m256i HalfLevels(const __m256i (&blueGreen)[2],
                                                                        const __m256i (&red)[2], __m256i piece,
                                                                        __m256i next) {
  const __m256i weighted = _mm256_maddubs_epi16(Gathered(blueGreen, piece, next), _mm256_set1_epi16(11 | 59 << 8));
  const __m256i sum = _mm256_add_epi16(weighted, _mm256_mullo_epi16(Gathered(red, piece, next), _mm256_set1_epi16(30)));
  return _mm256_mulhi_epu16(_mm256_srli_epi16(sum, 6), _mm256_set1_epi16(2622));
}

// Piece k of both lanes' pixels: the first 16 pixels of the group at in,
// and the 16 after them.
__attribute__((target("avx2"), always_inline)) inline __m256i Piece(const uint8_t* in, int k) {
  return _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48 + 16 * k)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * k)));
}

template <bool RedFirst>
__attribute__((target("avx2"))) void ConvertTrueColourRowsAvx2(const uint8_t* input, uint16_t rowCount,
                                                               uint16_t inputRowBytes, uint16_t width,
                                                               const PlacedPlaneBits& bits, uint8_t* output) {
  const GroupShuffles shuffles = MakeGroupShuffles<RedFirst>();
  // The screen colour of each level, back from its plane bits at place 7
  // (bit n of the colour in bit 0 of byte n).
  alignas(16) uint8_t colours[16];
  for (uint32_t level = 0; level < 16; ++level) {
    const uint32_t b = bits.atPlace[7][level];
    colours[level] = static_cast<uint8_t>((b & 1) | (b >> 7 & 2) | (b >> 14 & 4) | (b >> 21 & 8));
  }
  const __m256i colourOfLevel =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(colours)));
  const auto groupMasks = [&](const uint8_t* in) __attribute__((target("avx2"), always_inline)) {
    const __m256i piece0 = Piece(in, 0), piece1 = Piece(in, 1), piece2 = Piece(in, 2);
    const __m256i first = HalfLevels(shuffles.blueGreen[0], shuffles.red[0], piece0, piece1);
    const __m256i last = HalfLevels(shuffles.blueGreen[1], shuffles.red[1], piece1, piece2);
    const __m256i screen = _mm256_shuffle_epi8(colourOfLevel, _mm256_packus_epi16(first, last));
    return PlaneMasks{{PlaneMask<0>(screen), PlaneMask<1>(screen), PlaneMask<2>(screen), PlaneMask<3>(screen)}};
  };
  ConvertGroups<3>(input, rowCount, inputRowBytes, width, output, groupMasks);
}
#endif

// The 24-bit converters' choice between the vector code and the plain code.
template <bool RedFirst>
void ConvertTrueColour(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes, uint16_t width,
                       const PlacedPlaneBits& bits, uint8_t* output) {
#ifdef MRQ_VECTOR_CONVERTERS
  if (UseVectorCode()) return ConvertTrueColourRowsAvx2<RedFirst>(input, rowCount, inputRowBytes, width, bits, output);
#endif
  ConvertTrueColourRows<RedFirst>(input, rowCount, inputRowBytes, width, bits, output);
}

}  // namespace

uint32_t PlaneBitsOf(uint8_t screenColour) { return PlaneBits[screenColour & 15]; }

PlacedPlaneBits PlacePlaneBits(const PlaneBitsTable& bits) {
  PlacedPlaneBits placed;
  for (uint32_t place = 0; place < 8; ++place) {
    for (uint32_t value = 0; value < 256; ++value) placed.atPlace[place][value] = bits[value] << (7 - place);
  }
  for (uint32_t pair = 0; pair < 4; ++pair) {
    for (uint32_t value = 0; value < 256; ++value) {
      placed.atPairPlace[pair][value] = bits[value >> 4] << (7 - 2 * pair) | bits[value & 15] << (6 - 2 * pair);
    }
  }
  placed.planeSets = {};
  for (uint32_t plane = 0; plane < 4; ++plane) {
    for (uint32_t value = 0; value < 256; ++value) {
      placed.planeSets[plane][value / 8] |= static_cast<uint8_t>((bits[value] >> 8 * plane & 1) << value % 8);
    }
  }
  return placed;
}

void ConvertMonoRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, const PlacedPlaneBits&, uint8_t* output) {
  uint32_t planeBytes = (static_cast<uint32_t>(width) + 7) / 8;
  for (uint32_t row = 0; row < rowCount; ++row) {
    const uint8_t* in = input + row * inputRowBytes;
    uint8_t* out = output + row * 4 * planeBytes;
    for (uint32_t plane = 0; plane < 4; ++plane) std::memcpy(out + plane * planeBytes, in, planeBytes);
  }
}

void ConvertNibbleRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                       uint16_t width, const PlacedPlaneBits& bits, uint8_t* output) {
  ConvertRows(
      input, rowCount, inputRowBytes, width, output,
      [&bits](const uint8_t* in, uint32_t first) {
        const uint8_t* pairs = in + first / 2;
        return bits.atPairPlace[0][pairs[0]] | bits.atPairPlace[1][pairs[1]] | bits.atPairPlace[2][pairs[2]] |
               bits.atPairPlace[3][pairs[3]];
      },
      [&bits](const uint8_t* in, uint32_t x, uint32_t place) {
        return bits.atPlace[place][(in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15];
      });
}

void ConvertByteRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                     uint16_t width, const PlacedPlaneBits& bits, uint8_t* output) {
#ifdef MRQ_VECTOR_CONVERTERS
  if (UseVectorCode()) return ConvertByteRowsAvx2(input, rowCount, inputRowBytes, width, bits, output);
#endif
  ConvertRows(
      input, rowCount, inputRowBytes, width, output,
      [&bits](const uint8_t* in, uint32_t first) {
        // Written out: eight independent look-ups, each ORed in straight
        // from its table, no loop to run and no shifts.
        const uint8_t* values = in + first;
        return bits.atPlace[0][values[0]] | bits.atPlace[1][values[1]] | bits.atPlace[2][values[2]] |
               bits.atPlace[3][values[3]] | bits.atPlace[4][values[4]] | bits.atPlace[5][values[5]] |
               bits.atPlace[6][values[6]] | bits.atPlace[7][values[7]];
      },
      [&bits](const uint8_t* in, uint32_t x, uint32_t place) { return bits.atPlace[place][in[x]]; });
}

void ConvertBgrRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                    uint16_t width, const PlacedPlaneBits& bits, uint8_t* output) {
  ConvertTrueColour<false>(input, rowCount, inputRowBytes, width, bits, output);
}

void ConvertRgbRows(const uint8_t* input, uint16_t rowCount, uint16_t inputRowBytes,
                    uint16_t width, const PlacedPlaneBits& bits, uint8_t* output) {
  ConvertTrueColour<true>(input, rowCount, inputRowBytes, width, bits, output);
}

void AllowVectorConverters([[maybe_unused]] bool allowed) {
#ifdef MRQ_VECTOR_CONVERTERS
  vectorConvertersAllowed = allowed;
#endif
}
