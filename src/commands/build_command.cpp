/*
 * Turns a command number into control text and the report that goes with it. The number picks a
 * row of command_table, whose builder either copies fixed text or assembles it from parameters.
 * Results other than `built` pass back through build_command, which clears both fields, so a
 * builder can return early without tidying up.
 */
#include "commands/build_command.h"

#include <string>

#include "commands/command_table.h"
#include "commands/frequency_field.h"
#include "commands/memory_channel.h"

namespace zorvik::commands {

BuildResult take_mode(CommandValues& values, Parameters& parameters, int position) {
  switch (parameters.mode(values, position)) {
    case Reply::ended:
      return BuildResult::input_ended;
    case Reply::refused:
      return BuildResult::value_refused;
    // An unreadable mode does not stop the build, which goes on with what values.mode holds.
    case Reply::unreadable:
    case Reply::given:
      break;
  }
  return BuildResult::built;
}

namespace {

// Command 8: ";MD<mode>;". A mode from the command line is sent as given.
BuildResult build_mode_setting(CommandValues& values, Parameters& parameters) {
  if (const BuildResult result = take_mode(values, parameters, 3); result != BuildResult::built) {
    return result;
  }
  values.text = ";MD" + std::to_string(values.mode) + ";";
  values.report = {Query::status, {}, Step::none};
  // Mode 3 gives ";MD3;" and a status query expected to show mode 3.
  values.report.expected.mode = values.mode;
  return BuildResult::built;
}

BuildResult dispatch(const Command& command, CommandValues& values, Parameters& parameters) {
  switch (command.builder) {
    case Builder::fixed:
      values.text = std::string(command.text);
      values.report = command.report;
      return BuildResult::built;
    case Builder::vfo_a_frequency:
      return build_frequency_command(values, parameters, 'A');
    case Builder::vfo_b_frequency:
      return build_frequency_command(values, parameters, 'B');
    case Builder::mode_setting:
      return build_mode_setting(values, parameters);
    case Builder::memory_write:
      return build_memory_write(values, parameters);
    case Builder::memory_select:
      return build_memory_select(values, parameters);
  }
  return BuildResult::built;
}

}  // namespace

BuildResult build_command(int command, CommandValues& values, Parameters& parameters) {
  // The index is not checked here, so the caller must keep it within the table.
  const BuildResult result =
      dispatch(command_table[static_cast<std::size_t>(command)], values, parameters);
  if (result != BuildResult::built) {
    values.text.clear();
    values.report = {};
  }
  return result;
}

}  // namespace zorvik::commands
