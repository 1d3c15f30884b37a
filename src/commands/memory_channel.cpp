#include "commands/memory_channel.h"

#include <string>

#include "commands/build_command.h"
#include "commands/frequency_field.h"

namespace zorvik::commands {

namespace {

// Obtains the channel from position 3; a channel below 10 (negative ones
// too) is written after a "0", so 9 goes out as 09 and -1 as 0-1. Larger
// channels are written unchanged.
BuildResult take_channel(CommandValues& values, Parameters& parameters) {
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
  if (values.channel < 10) values.channel_prefix = "0";
  return BuildResult::built;
}

std::string channel_digits(const CommandValues& values) {
  return values.channel_prefix + std::to_string(values.channel);
}

}  // namespace

BuildResult build_memory_select(CommandValues& values, Parameters& parameters) {
  const BuildResult result = take_channel(values, parameters);
  if (result != BuildResult::built) return result;
  values.text = ";FN2;MC0" + channel_digits(values) + ";";
  values.report = {Query::status, {}, Step::none};
  values.report.expected.function = 2;
  values.report.expected.channel = values.channel;
  return BuildResult::built;
}

BuildResult build_memory_write(CommandValues& values, Parameters& parameters) {
  BuildResult result = take_channel(values, parameters);
  if (result != BuildResult::built) return result;
  result = take_frequency(values, parameters, 4);
  if (result != BuildResult::built) return result;
  result = take_mode(values, parameters, 5);
  if (result != BuildResult::built) return result;

  // The memory layout: channel, eleven-digit frequency, mode, a fixed "0" and
  // four blanks; then the channel is recalled.
  const std::string channel = channel_digits(values);
  values.text = ";FN0;MW0 " + channel + hz_field(values) + std::to_string(values.mode) +
                "0    ;FN2;MC0" + channel + ";";
  if (values.tuner) values.text += "AT1;";
  // After the recall the radio is on the channel just written. Zero hertz
  // empties the channel, and an empty channel leaves the mode as it was.
  values.report = {Query::status, {}, Step::none};
  Expected& expected = values.report.expected;
  expected.function = 2;
  expected.channel = values.channel;
  expected.hz = field_hz(values);
  if (*expected.hz != 0) expected.mode = values.mode;
  return BuildResult::built;
}

}  // namespace zorvik::commands
