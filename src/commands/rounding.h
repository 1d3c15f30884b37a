#pragma once
// Rounding to whole numbers without the maths library, so that the program
// does not have to load it at start-up for the one rounding it does.

namespace zorvik::commands {

// `x` rounded to the nearest whole number, halves away from zero (2.5 gives
// 3, -2.5 gives -3), exactly as std::round: the sign is kept (-0.3 gives
// -0.0), infinities and NaN come back as they are.
double round_half_away_from_zero(double x);

}  // namespace zorvik::commands
