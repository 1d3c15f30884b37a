#pragma once
// Makes the control text for the run's command number.

#include "commands/parameters.h"
#include "run/run_state.h"

namespace zorvik::commands {

enum class BuildResult {
  built,                   // `text` holds the whole command
  input_ended,             // a prompt met the end of input
  frequency_unreadable,    // the frequency reply was not a number
  frequency_out_of_range,  // the frequency does not fit eleven digits of Hz
};

// Fills `state.text` for `state.command()`, which must lie in 0 to 36. Any
// result but `built` leaves `text` empty: nothing may be sent.
BuildResult build_command(run::RunState& state, Parameters& parameters);

}  // namespace zorvik::commands
