#include "commands/frequency_field.h"

#include <cstdint>
#include <string_view>

#include "commands/build_command.h"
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

bool make_hz_field(CommandValues& values) {
  // The product is stored in single precision: that rounding is part of the
  // result (above 2^24 Hz the value steps by 2 Hz, above 2^25 by 4 Hz).
  values.hz = values.frequency * 1000.0f;
  values.pad = {};
  const double whole = whole_hz(values.hz);
  // The zeros are chosen after rounding to whole hertz, so the field is
  // always exactly eleven digits (999999.5 Hz becomes 00001000000).
  if (!(whole < 1e11)) return false;  // also refuses infinity and NaN
  const int digits = decimal_digits(static_cast<std::uint64_t>(whole));
  values.pad = zeros.substr(0, static_cast<std::size_t>(hz_field_digits - digits));
  return true;
}

std::string hz_field(const CommandValues& values) {
  std::string field(values.pad);
  field += std::to_string(field_hz(values));
  return field;
}

std::uint64_t field_hz(const CommandValues& values) {
  return static_cast<std::uint64_t>(whole_hz(values.hz));
}

BuildResult take_frequency(CommandValues& values, Parameters& parameters, int position) {
  switch (parameters.frequency(values, position)) {
    case Reply::ended:
      return BuildResult::input_ended;
    case Reply::unreadable:
      return BuildResult::frequency_unreadable;
    case Reply::refused:
      return BuildResult::value_refused;
    case Reply::given:
      break;
  }
  // A negative entry is the operator's way of asking for the antenna tuner;
  // minus zero is not negative.
  if (values.frequency < 0.0f) {
    values.tuner = true;
    values.frequency = -values.frequency;
  }
  return make_hz_field(values) ? BuildResult::built : BuildResult::frequency_out_of_range;
}

BuildResult build_frequency_command(CommandValues& values, Parameters& parameters,
                                    const FamilyText& entry, Family family) {
  const BuildResult result = take_frequency(values, parameters, 3);
  if (result != BuildResult::built) return result;
  if (values.tuner && tuner_suffix(family).empty()) return BuildResult::not_on_radio;
  values.text = fill_pattern(entry.text, values, family);
  if (values.tuner) values.text += tuner_suffix(family);
  // The tuner leaves nothing to read back; the VFO shows the frequency.
  values.report = entry.report;
  values.report.expected.vfo_hz = field_hz(values);
  return BuildResult::built;
}

}  // namespace zorvik::commands
