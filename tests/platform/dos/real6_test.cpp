#include "platform/dos/real6.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

Real6 R(double value) { return Real6::FromDouble(value); }

std::string Bytes(Real6 value) {
  uint8_t bytes[6];
  value.ToBytes(bytes);
  char text[32];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return text;
}

TEST(Real6, StoredFormHasExponentFirstAndSignInTheTopBit) {
  const struct {
    double value;
    // Worked example: -2550 is -1.2451171875 * 2^11. The exponent byte is 0x81 for 2^0, so 0x81 +
    // 11 = 0x8C; the fraction gives 0x1F and 0x60 in the top two bytes, and the sign adds 0x80 to
    // make 0x9F.
    const char* bytes;
  } cases[] = {
      {0.0, "00 00 00 00 00 00"},   {1.0, "81 00 00 00 00 00"},  {-1.0, "81 00 00 00 00 80"},
      {0.5, "80 00 00 00 00 00"},   {10.0, "84 00 00 00 00 20"}, {-2550.0, "8C 00 00 00 60 9F"},
      {0.1, "7D CD CC CC CC 4C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bytes(R(c.value)), c.bytes) << c.value;
    uint8_t bytes[6];
    R(c.value).ToBytes(bytes);
    EXPECT_EQ(Real6::FromBytes(bytes), R(c.value)) << c.value;
  }
  // Exponent 0 is zero whatever the other bytes hold.
  const uint8_t dirtyZero[6] = {0, 1, 2, 3, 4, 0x85};
  EXPECT_EQ(Real6::FromBytes(dirtyZero), Real6());
  EXPECT_EQ(Real6::FromBytes(dirtyZero).ToDouble(), 0.0);
}

TEST(Real6, ArithmeticOfThePlayersTimesAndScrolling) {
  Real6 quarter = Real6::FromInt(405) / Real6::FromInt(4);
  EXPECT_EQ((Real6::FromInt(405) / Real6::FromInt(1)).ToDouble(), 405.0);
  EXPECT_EQ(quarter.ToDouble(), 101.25);
  Real6 product = Real6::FromInt(3) * quarter;
  EXPECT_EQ(product.ToDouble(), 303.75);
  EXPECT_EQ(product.Round(), 304);
  EXPECT_EQ(product.Trunc(), 303);
  EXPECT_EQ((product - Real6::FromInt(300)).ToDouble(), 3.75);
  EXPECT_EQ((Real6::FromInt(2550) + Real6::FromInt(-2550)), Real6());
  EXPECT_EQ((Real6::FromInt(-7) * Real6::FromInt(6)).Trunc(), -42);
  EXPECT_EQ((Real6::FromInt(255) * Real6::FromInt(10)).Trunc(), 2550);
}

TEST(Real6, ResultsKeepThirtyNineBitsOfMantissa) {
  // 1/3 rounded to a 40-bit significand: 0x AAAA AAAA AB / 2^41.
  Real6 third = Real6::FromInt(1) / Real6::FromInt(3);
  // 2^41 / 3 is 733007751850.67, so the significand rounds up and third lies slightly above 1/3.
  EXPECT_EQ(third.ToDouble(), std::ldexp(733007751851.0, -41));
  EXPECT_NE(third.ToDouble(), 1.0 / 3.0);
  EXPECT_LT(std::fabs(third.ToDouble() - 1.0 / 3.0), std::ldexp(1.0, -41));
  // The exact product is 1 + 2^-41. Values just above 1 are 2^-39 apart, so it must round back to
  // 1.
  EXPECT_EQ(third * Real6::FromInt(3), Real6::FromInt(1));
  // Sums round to nearest: 1 + 2^-40 is a half step and goes up, 1 + 2^-41 is dropped.
  EXPECT_EQ((R(1) + R(std::ldexp(1.0, -40))).ToDouble(), 1.0 + std::ldexp(1.0, -39));
  EXPECT_EQ((R(1) + R(std::ldexp(1.0, -41))).ToDouble(), 1.0);
  EXPECT_EQ(R(1.0 + std::ldexp(1.0, -42)).ToDouble(), 1.0);
  // 0.1 + 0.2 in this precision is not the double result.
  double sum = (R(0.1) + R(0.2)).ToDouble();
  EXPECT_NE(sum, 0.1 + 0.2);
  EXPECT_LT(std::fabs(sum - 0.3), 1e-11);
  // A tiny addend next to a large value changes nothing.
  EXPECT_EQ(R(1e20) + R(1e-20), R(1e20));
  EXPECT_EQ(R(1e-20) + R(1e20), R(1e20));
}

// Trunc goes toward zero and Round takes halves away from zero, so -2.5 gives -2 and -3. Values
// beyond int32_t stop at its ends instead of wrapping.
TEST(Real6, RoundingOfWholeNumbers) {
  const struct {
    double value;
    int32_t trunc, round;
  } cases[] = {
      {2.5, 2, 3},     {-2.5, -2, -3},   {2.49, 2, 2},    {-3.75, -3, -4},    {0.4999, 0, 0},
      {0.5, 0, 1},     {-0.5, 0, -1},    {1e-30, 0, 0},   {123456.5, 123456, 123457},
      {2147483647.0, INT32_MAX, INT32_MAX}, {-2147483648.0, INT32_MIN, INT32_MIN},
      {1e30, INT32_MAX, INT32_MAX},          {-1e30, INT32_MIN, INT32_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(R(c.value).Trunc(), c.trunc) << c.value;
    EXPECT_EQ(R(c.value).Round(), c.round) << c.value;
  }
  EXPECT_EQ(Real6::FromInt(INT32_MIN).Trunc(), INT32_MIN);
  EXPECT_EQ(Real6::FromInt(INT32_MAX).ToDouble(), 2147483647.0);
}

TEST(Real6, ComparisonOrdersAllSigns) {
  // 1.0 and 1.0 + 1e-9 stay distinct, as a step above 1 is 2^-39, about 1.8e-12.
  const double ordered[] = {-1e10, -2.0, -1.0, -1e-10, 0.0, 1e-10, 1.0, 1.0 + 1e-9, 2.0, 1e10};
  for (double a : ordered) {
    for (double b : ordered) {
      EXPECT_EQ(R(a) < R(b), a < b) << a << " < " << b;
      EXPECT_EQ(R(a) > R(b), a > b) << a << " > " << b;
      EXPECT_EQ(R(a) == R(b), a == b) << a << " == " << b;
    }
  }
  // There is one zero: negating it must not leave a sign that makes it unequal to, or less than,
  // itself.
  EXPECT_EQ(-Real6(), Real6());
  EXPECT_EQ(-R(0.0) < R(0.0), false);
}

TEST(Real6, LimitsOfTheExponent) {
  Real6 tiny = R(1e-30);
  EXPECT_EQ(tiny * tiny, Real6());  // below 2^-128: zero
  Real6 huge = R(1e30);
  Real6 product = huge * huge;      // above 2^127: the largest real
  EXPECT_GT(product.ToDouble(), 1.7e38);
  // The product is already the largest real, so a further factor must leave it there.
  EXPECT_EQ(product, huge * huge * huge);
  // Division by zero gives zero, not the largest real.
  EXPECT_EQ(R(5) / Real6(), Real6());
  EXPECT_EQ(Real6() / R(5), Real6());
  // The format has no NaN or infinity: NaN becomes zero, and infinity the largest real with its
  // sign kept.
  EXPECT_EQ(R(std::nan("")), Real6());
  EXPECT_EQ(R(-HUGE_VAL), -product);
}

}  // namespace
