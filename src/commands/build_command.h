#pragma once
// Makes the control text for the run's command number.

#include "commands/command_values.h"
#include "commands/parameters.h"

namespace zorvik::commands {

enum class BuildResult {
  built,                   // `text` holds the whole command
  input_ended,             // a prompt met the end of input
  frequency_unreadable,    // the frequency reply was not a number
  frequency_out_of_range,  // the frequency does not fit eleven digits of Hz
  channel_unreadable,      // the channel reply was not a number
  value_refused,           // a channel or mode no 16-bit field holds (Parameters::refusal)
};

// Obtains the mode at `position` (commands 8 and 13): `built` once it is
// stored, else why not.
BuildResult take_mode(CommandValues& values, Parameters& parameters, int position);

// Fills `values.text` for command number `command`, which must lie in 0 to
// 36. Any result but `built` leaves `text` empty: nothing may be sent.
BuildResult build_command(int command, CommandValues& values, Parameters& parameters);

}  // namespace zorvik::commands
