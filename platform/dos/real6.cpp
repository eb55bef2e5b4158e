/*
 * Does arithmetic on six-byte reals with integers instead of the host's floating point. The
 * operators widen the 40-bit significands to 128 bits and pass the raw result, with a sign and a
 * power of two, to Rounded, which normalises, rounds and limits it. Rounded packs bytes for
 * FromBytes to decode, so both must keep the same layout as ToBytes. Exponent byte 0 means zero
 * and is tested before the hidden bit is added.
 */
#include "platform/dos/real6.h"

#include <climits>
#include <cmath>

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int MantissaBits = 39;
constexpr uint64_t HiddenBit = uint64_t{1} << MantissaBits;
constexpr uint64_t MantissaMask = HiddenBit - 1;
constexpr int ExponentBias = 129;
// A significand S (hidden bit included) with exponent byte e stands for
// S * 2^(e - SignificandShift).
constexpr int SignificandShift = ExponentBias + MantissaBits;

int BitLength(Wide value) {
  int length = 0;
  while (value != 0) {
    value >>= 1;
    ++length;
  }
  return length;
}

// The real nearest to value * 2^power (halves away from zero); values too
// small for the exponent become zero, too large ones the largest real.
Real6 Rounded(bool negative, Wide value, int power) {
  uint8_t bytes[6] = {};
  if (value == 0) return Real6::FromBytes(bytes);
  // Brings the value to exactly 40 bits. Value 1 with power 0 shifts by 1 - 40 = -39, giving
  // significand 2^39 and exponent byte 0 - 39 + 168 = 129.
  int shift = BitLength(value) - (MantissaBits + 1);
  uint64_t significand;
  if (shift > 0) {
    Wide half = Wide{1} << (shift - 1);
    significand = static_cast<uint64_t>((value + half) >> shift);
    // Rounding up can carry into a 41st bit: 2^41 - 1 shifted by one becomes 2^40, so it is halved
    // to 2^39 and the exponent rises.
    if (significand >> (MantissaBits + 1) != 0) {
      significand >>= 1;
      ++shift;
    }
  } else {
    significand = static_cast<uint64_t>(value << -shift);
  }
  int exponent = power + shift + SignificandShift;
  if (exponent <= 0) return Real6::FromBytes(bytes);
  uint64_t low = exponent > 255 ? MantissaMask : significand & MantissaMask;
  if (negative) low |= HiddenBit;  // the sign takes the place of the hidden bit
  bytes[0] = static_cast<uint8_t>(exponent > 255 ? 255 : exponent);
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(low);
    low >>= 8;
  }
  return Real6::FromBytes(bytes);
}

// Whole part of a magnitude, rounded up from .5 when roundHalf; clamped to
// what 32 bits hold.
int32_t WholePart(uint8_t exponent, bool negative, uint64_t mantissa, bool roundHalf) {
  if (exponent == 0) return 0;
  uint64_t significand = HiddenBit | mantissa;
  int shift = SignificandShift - exponent;  // bits below the point
  uint64_t magnitude;
  if (shift <= 0) {
    // A 40-bit significand shifted by up to 24 still fits 64 bits; beyond that the maximum is used
    // and clamped below.
    magnitude = -shift > 24 ? UINT64_MAX : significand << -shift;
  } else if (shift > MantissaBits + 2) {
    magnitude = 0;
  } else {
    // 2.5 has exponent byte 130, so 38 bits lie below the point: shifting gives 2, adding 2^37
    // first gives 3. The sign comes later, so -2.5 rounds to -3.
    magnitude = (significand + (roundHalf ? uint64_t{1} << (shift - 1) : 0)) >> shift;
  }
  if (negative) {
    return magnitude > uint64_t{1} << 31 ? INT32_MIN : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  }
  return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

}  // namespace

Real6 Real6::FromInt(int32_t value) {
  // Widened first, because the negation of INT32_MIN does not fit in 32 bits.
  int64_t wide = value;
  return Rounded(wide < 0, static_cast<Wide>(wide < 0 ? -wide : wide), 0);
}

Real6 Real6::FromDouble(double value) {
  if (!std::isfinite(value)) {
    // Power 1000 exceeds the exponent byte, so an infinity becomes the largest real of its sign;
    // NaN has no counterpart.
    return std::isnan(value) ? Real6() : Rounded(value < 0, Wide{1}, 1000);
  }
  int power = 0;
  double fraction = std::frexp(std::fabs(value), &power);  // in [0.5, 1)
  // A double has 53 significant bits, so this integer is exact and only Rounded rounds.
  auto significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
  return Rounded(value < 0, significand, power - 53);
}

Real6 Real6::FromBytes(const uint8_t bytes[6]) {
  Real6 result;
  if (bytes[0] == 0) return result;
  uint64_t low = 0;
  for (int i = 5; i >= 1; --i) low = (low << 8) | bytes[i];
  result.exponent = bytes[0];
  result.negative = (low >> MantissaBits) != 0;
  result.mantissa = low & MantissaMask;
  return result;
}

double Real6::ToDouble() const {
  if (exponent == 0) return 0.0;
  double magnitude = std::ldexp(static_cast<double>(HiddenBit | mantissa), exponent - SignificandShift);
  return negative ? -magnitude : magnitude;
}

void Real6::ToBytes(uint8_t bytes[6]) const {
  uint64_t low = mantissa | (negative ? HiddenBit : 0);
  bytes[0] = exponent;
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(low);
    low >>= 8;
  }
}

int32_t Real6::Trunc() const { return WholePart(exponent, negative, mantissa, false); }

int32_t Real6::Round() const { return WholePart(exponent, negative, mantissa, true); }

Real6 Real6::operator+(Real6 other) const {
  if (exponent == 0) return other;
  if (other.exponent == 0) return *this;
  Real6 big = *this, small = other;
  if (other.exponent > exponent || (other.exponent == exponent && other.mantissa > mantissa)) {
    big = other;
    small = *this;
  }
  int gap = big.exponent - small.exponent;
  // A value below 2^-80 of the other cannot change the rounded sum.
  if (gap > 80) return big;
  // At the largest gap this takes 40 + 80 = 120 bits, leaving room for a carry. big never has the
  // smaller magnitude, so the unsigned subtraction below cannot wrap.
  Wide bigValue = static_cast<Wide>(HiddenBit | big.mantissa) << gap;
  Wide smallValue = HiddenBit | small.mantissa;
  Wide sum = big.negative == small.negative ? bigValue + smallValue : bigValue - smallValue;
  return Rounded(big.negative, sum, small.exponent - SignificandShift);
}

Real6 Real6::operator-(Real6 other) const { return *this + -other; }

Real6 Real6::operator*(Real6 other) const {
  if (exponent == 0 || other.exponent == 0) return Real6();
  Wide product = static_cast<Wide>(HiddenBit | mantissa) * (HiddenBit | other.mantissa);
  return Rounded(negative != other.negative, product, exponent + other.exponent - 2 * SignificandShift);
}

Real6 Real6::operator/(Real6 other) const {
  if (exponent == 0 || other.exponent == 0) return Real6();
  // 88 more bits than needed, so the truncated quotient rounds as the exact
  // one does (halves are decided by the bits kept).
  Wide quotient = (static_cast<Wide>(HiddenBit | mantissa) << 88) / (HiddenBit | other.mantissa);
  // Both operands carry the same SignificandShift, which cancels in the division; only the 88
  // added bits are taken off.
  return Rounded(negative != other.negative, quotient, exponent - other.exponent - 88);
}

Real6 Real6::operator-() const {
  Real6 result = *this;
  // Zero keeps its sign, because operator< compares signs first and would put a negative zero
  // below zero.
  if (exponent != 0) result.negative = !negative;
  return result;
}

bool Real6::operator<(Real6 other) const {
  if (negative != other.negative) return negative;
  bool smallerMagnitude = exponent < other.exponent || (exponent == other.exponent && mantissa < other.mantissa);
  bool sameMagnitude = exponent == other.exponent && mantissa == other.mantissa;
  if (sameMagnitude) return false;
  return negative ? !smallerMagnitude : smallerMagnitude;
}
