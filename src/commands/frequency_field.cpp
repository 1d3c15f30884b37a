#include "commands/frequency_field.h"

#include <cstdint>
#include <string_view>

#include "commands/rounding.h"

namespace zorvik::commands {

namespace {

constexpr std::string_view zeros = "00000000000";  // enough for a field of "0"

// Rounds to the nearest whole hertz with halves away from zero (7050000.5 Hz
// is 7050001), not to the even neighbour as printf's "%.0f" would.
double whole_hz(float hz) { return round_half_away_from_zero(static_cast<double>(hz)); }

int decimal_digits(std::uint64_t value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

}  // namespace

bool make_hz_field(run::RunState& state) {
  // The product is stored in single precision: that rounding is part of the
  // result (above 2^24 Hz the value steps by 2 Hz, above 2^25 by 4 Hz).
  state.frequency = state.frequency * 1000.0f;
  state.pad = {};
  const double whole = whole_hz(state.frequency);
  // The zeros are chosen after rounding to whole hertz, so the field is
  // always exactly eleven digits (999999.5 Hz becomes 00001000000).
  if (!(whole < 1e11)) return false;  // also refuses infinity and NaN
  const int digits = decimal_digits(static_cast<std::uint64_t>(whole));
  state.pad = zeros.substr(0, static_cast<std::size_t>(hz_field_digits - digits));
  return true;
}

std::string hz_field(const run::RunState& state) {
  std::string field(state.pad);
  field += std::to_string(static_cast<std::uint64_t>(whole_hz(state.frequency)));
  return field;
}

BuildResult take_frequency(run::RunState& state, Parameters& parameters, int position) {
  switch (parameters.frequency(state, position)) {
    case Reply::ended:
      return BuildResult::input_ended;
    case Reply::unreadable:
      return BuildResult::frequency_unreadable;
    case Reply::given:
      break;
  }
  // A negative entry is the operator's way of asking for the antenna tuner;
  // minus zero is not negative.
  if (state.frequency < 0.0f) {
    state.tuner = 1;
    state.frequency = -state.frequency;
  }
  return make_hz_field(state) ? BuildResult::built : BuildResult::frequency_out_of_range;
}

BuildResult build_frequency_command(run::RunState& state, Parameters& parameters, char vfo) {
  const BuildResult result = take_frequency(state, parameters, 3);
  if (result != BuildResult::built) return result;
  state.text = ";F";
  state.text += vfo;
  state.text += hz_field(state);
  state.text += ';';
  if (state.tuner == 1) state.text += "AT1;";
  return BuildResult::built;
}

}  // namespace zorvik::commands
