#include "commands/memory_channel.h"

#include <string>

#include "commands/build_command.h"
#include "commands/frequency_field.h"

namespace zorvik::commands {

namespace {

// Obtains the channel from position 3.
BuildResult take_channel(CommandValues& values, Parameters& parameters, Family family) {
  switch (parameters.channel(values, 3)) {
    case Reply::ended:
      return BuildResult::input_ended;
    case Reply::unreadable:
      // A channel the operator did not give is no channel to write to.
      return BuildResult::channel_unreadable;
    case Reply::refused:
      return BuildResult::value_refused;
    case Reply::given:
      break;
  }
  // The later families write the channel in a field of its own, two digits
  // (three for MN and the TS-2000's MW, which take the same channels here).
  if (family != Family::ts440 && (values.channel < 0 || values.channel > 99)) {
    return BuildResult::channel_out_of_range;
  }
  return BuildResult::built;
}

}  // namespace

BuildResult build_memory_select(CommandValues& values, Parameters& parameters,
                                const FamilyText& entry, Family family) {
  const BuildResult result = take_channel(values, parameters, family);
  if (result != BuildResult::built) return result;
  values.text = fill_pattern(entry.text, values, family);
  values.report = entry.report;
  if (values.report.query == Query::status) values.report.expected.function = 2;
  if (values.report.query == Query::status || values.report.query == Query::channel) {
    values.report.expected.channel = values.channel;
  }
  return BuildResult::built;
}

BuildResult build_memory_write(CommandValues& values, Parameters& parameters,
                               const FamilyText& entry, Family family) {
  BuildResult result = take_channel(values, parameters, family);
  if (result != BuildResult::built) return result;
  result = take_frequency(values, parameters, 4);
  if (result != BuildResult::built) return result;
  result = take_mode(values, parameters, 5);
  if (result != BuildResult::built) return result;

  if (values.tuner && tuner_suffix(family).empty()) return BuildResult::not_on_radio;

  // The memory layout (on a TS-440: channel, eleven-digit frequency, mode, a
  // fixed "0" and four blanks); then the channel is recalled.
  values.text = fill_pattern(entry.text, values, family);
  if (values.tuner) values.text += tuner_suffix(family);
  // After the recall the radio is on the channel just written. Zero hertz
  // empties the channel, and an empty channel leaves the mode as it was.
  values.report = entry.report;
  if (values.report.query != Query::status) return BuildResult::built;
  Expected& expected = values.report.expected;
  expected.function = 2;
  expected.channel = values.channel;
  expected.hz = field_hz(values);
  if (*expected.hz != 0) expected.mode = values.mode;
  return BuildResult::built;
}

}  // namespace zorvik::commands
