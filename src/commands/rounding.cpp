#include "commands/rounding.h"

#include <cmath>
#include <cstdint>

namespace zorvik::commands {

double round_half_away_from_zero(double x) {
  // From 2^52 up every double is whole already; infinities and NaN fail the
  // comparison too and are returned unchanged.
  constexpr double first_whole_only = 4503599627370496.0;  // 2^52
  const double magnitude = std::fabs(x);
  if (!(magnitude < first_whole_only)) return x;
  // Below 2^52 the conversion truncates exactly, and the difference is the
  // fraction, also exact.
  const double whole = static_cast<double>(static_cast<std::uint64_t>(magnitude));
  const double rounded = magnitude - whole >= 0.5 ? whole + 1.0 : whole;
  return std::signbit(x) ? -rounded : rounded;
}

}  // namespace zorvik::commands
