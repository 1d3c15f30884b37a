#include "commands/build_command.h"

#include <string>

#include "commands/command_table.h"
#include "commands/frequency_field.h"
#include "commands/memory_channel.h"

namespace zorvik::commands {

namespace {

// Command 8: ";MD<mode>;". A mode from the command line is sent as given.
BuildResult build_mode_setting(run::RunState& state, Parameters& parameters) {
  if (parameters.mode(state, 3) == Reply::ended) return BuildResult::input_ended;
  state.text = ";MD" + std::to_string(state.mode) + ";";
  return BuildResult::built;
}

BuildResult dispatch(run::RunState& state, Parameters& parameters) {
  const Command& command = command_table[static_cast<std::size_t>(state.command())];
  switch (command.builder) {
    case Builder::fixed:
      state.text = std::string(command.text);
      return BuildResult::built;
    case Builder::vfo_a_frequency:
      return build_frequency_command(state, parameters, 'A');
    case Builder::vfo_b_frequency:
      return build_frequency_command(state, parameters, 'B');
    case Builder::mode_setting:
      return build_mode_setting(state, parameters);
    case Builder::memory_write:
      return build_memory_write(state, parameters);
    case Builder::memory_select:
      return build_memory_select(state, parameters);
  }
  return BuildResult::built;
}

}  // namespace

BuildResult build_command(run::RunState& state, Parameters& parameters) {
  const BuildResult result = dispatch(state, parameters);
  if (result != BuildResult::built) state.text.clear();
  return result;
}

}  // namespace zorvik::commands
