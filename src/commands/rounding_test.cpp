#include "commands/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zorvik::commands {
namespace {

std::uint64_t bits_of(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Same value and same sign as std::round, NaN for NaN. The reference takes
// its argument through a volatile so that the compiler cannot turn
// round((double)f) into roundf(f): MinGW-w64's roundf gives 1 for the float
// just below one half.
bool same_as_std_round(double x) {
  volatile double reference_argument = x;
  const double expected = std::round(reference_argument);
  const double got = round_half_away_from_zero(x);
  return std::isnan(expected) ? std::isnan(got) : bits_of(got) == bits_of(expected);
}

TEST(RoundHalfAwayFromZero, RoundsHalvesAwayAndKeepsTheSign) {
  const struct {
    double x;
    double expected;
  } cases[] = {
      {0.5, 1.0},
      {1.5, 2.0},
      {2.5, 3.0},
      {-0.5, -1.0},
      {-2.5, -3.0},
      {0.49999999999999994, 0.0},  // the double just below one half
      {0.4999999701976776, 0.0},   // the float just below one half
      {7050000.5, 7050001.0},
      {21123455.0, 21123455.0},
      {4503599627370495.5, 4503599627370496.0},  // the last double with a fraction
      {4503599627370497.0, 4503599627370497.0},
      {1e300, 1e300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_half_away_from_zero(c.x), c.expected) << c.x;
  }
  EXPECT_TRUE(std::signbit(round_half_away_from_zero(-0.3)));
  EXPECT_TRUE(std::signbit(round_half_away_from_zero(-0.0)));
  EXPECT_EQ(round_half_away_from_zero(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(round_half_away_from_zero(std::numeric_limits<double>::quiet_NaN())));
}

TEST(RoundHalfAwayFromZero, AgreesWithStdRoundOnSinglesAcrossTheRange) {
  // The frequency is a float widened to double. Sweep the float bit patterns
  // of both signs across the whole range, one in every 4099 ...
  for (std::uint64_t pattern = 0; pattern <= 0xFFFFFFFFu; pattern += 4099) {
    float f;
    const auto bits = static_cast<std::uint32_t>(pattern);
    std::memcpy(&f, &bits, sizeof f);
    ASSERT_TRUE(same_as_std_round(static_cast<double>(f))) << f;
  }
  // ... and every half up to 2^17 with the floats on either side of it.
  for (int k = 0; k < (1 << 17); ++k) {
    const float half = static_cast<float>(k) + 0.5f;
    for (const float f : {std::nextafter(half, 0.0f), half, std::nextafter(half, 1e30f)}) {
      ASSERT_TRUE(same_as_std_round(static_cast<double>(f))) << f;
      ASSERT_TRUE(same_as_std_round(-static_cast<double>(f))) << -f;
    }
  }
}

}  // namespace
}  // namespace zorvik::commands
