// The 6-byte real of the player's time, scroll and number arithmetic: exponent
// byte biased by 129 (0 means zero), 39-bit mantissa with a hidden 1, sign bit.
#pragma once

#include <cstdint>

class Real6 {
 public:
  Real6() = default;
  static Real6 FromInt(int32_t value);
  static Real6 FromDouble(double value);       // rounded to the 39-bit mantissa
  static Real6 FromBytes(const uint8_t bytes[6]);

  double ToDouble() const;
  void ToBytes(uint8_t bytes[6]) const;
  int32_t Trunc() const;                       // towards zero
  int32_t Round() const;                       // nearest, halves away from zero

  Real6 operator+(Real6 other) const;
  Real6 operator-(Real6 other) const;
  Real6 operator*(Real6 other) const;
  Real6 operator/(Real6 other) const;          // division by zero gives zero
  Real6 operator-() const;
  bool operator==(const Real6& other) const = default;
  bool operator<(Real6 other) const;
  bool operator>(Real6 other) const { return other < *this; }

 private:
  uint8_t exponent = 0;    // 0: the value is zero
  bool negative = false;
  uint64_t mantissa = 0;   // 39 bits, the hidden leading 1 not included
};
