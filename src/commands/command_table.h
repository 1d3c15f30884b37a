#pragma once
// The radio's commands by number: the menu label, the control text sent for
// each and what the radio reports after it. One table drives the menu, the
// texts and their confirmation.

#include <array>
#include <cstddef>
#include <string_view>

#include "commands/expected_report.h"

namespace zorvik::commands {

// How a command's text is made: copied from the table, or composed from the
// run's values by one of the builders.
enum class Builder {
  fixed,
  vfo_a_frequency,
  vfo_b_frequency,
  mode_setting,
  memory_write,
  memory_select
};

struct Command {
  std::string_view label;  // empty for the reserved numbers 27 to 35
  std::string_view text;   // the text sent, for Builder::fixed
  Builder builder;
  ExpectedReport report;  // for Builder::fixed; a builder sets its own
};

inline constexpr int lowest_command = 0;
inline constexpr int highest_command = 36;

// Indexed by command number, 0 to 36.
extern const std::array<Command, highest_command + 1> command_table;

// How many command-line words after the command number a command of this
// builder uses: its values, in the order the builder takes them.
inline int words_used(Builder builder) {
  switch (builder) {
    case Builder::fixed:
      return 0;
    case Builder::memory_write:
      return 3;  // channel, frequency, mode
    case Builder::vfo_a_frequency:
    case Builder::vfo_b_frequency:
    case Builder::mode_setting:
    case Builder::memory_select:
      break;
  }
  return 1;
}

inline bool is_command_number(int number) {
  return number >= lowest_command && number <= highest_command;
}

}  // namespace zorvik::commands
