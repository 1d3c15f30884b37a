#include "commands/memory_channel.h"

#include <string>

#include "commands/frequency_field.h"

namespace zorvik::commands {

namespace {

// Obtains the channel from position 3; a channel below 10 (negative ones
// too) is written after a "0", so 9 goes out as 09 and -1 as 0-1. Larger
// channels are written unchanged.
BuildResult take_channel(run::RunState& state, Parameters& parameters) {
  if (parameters.channel(state, 3) == Reply::ended) return BuildResult::input_ended;
  if (state.channel < 10) state.channel_prefix = "0";
  return BuildResult::built;
}

std::string channel_digits(const run::RunState& state) {
  return state.channel_prefix + std::to_string(state.channel);
}

}  // namespace

BuildResult build_memory_select(run::RunState& state, Parameters& parameters) {
  const BuildResult result = take_channel(state, parameters);
  if (result != BuildResult::built) return result;
  state.text = ";FN2;MC0" + channel_digits(state) + ";";
  return BuildResult::built;
}

BuildResult build_memory_write(run::RunState& state, Parameters& parameters) {
  BuildResult result = take_channel(state, parameters);
  if (result != BuildResult::built) return result;
  result = take_frequency(state, parameters, 4);
  if (result != BuildResult::built) return result;
  if (parameters.mode(state, 5) == Reply::ended) return BuildResult::input_ended;

  // The memory layout: channel, eleven-digit frequency, mode, a fixed "0" and
  // four blanks; then the channel is recalled.
  const std::string channel = channel_digits(state);
  state.text = ";FN0;MW0 " + channel + hz_field(state) + std::to_string(state.mode) +
               "0    ;FN2;MC0" + channel + ";";
  if (state.tuner == 1) state.text += "AT1;";
  return BuildResult::built;
}

}  // namespace zorvik::commands
