#pragma once
// Makes the control text for the run's command number.

#include "commands/command_values.h"
#include "commands/parameters.h"

namespace zorvik::commands {

// Obtains the mode at `position` (commands 8 and 13): `built` once it is
// stored, else why not.
BuildResult take_mode(CommandValues& values, Parameters& parameters, int position);

// Fills `values.text` for command number `command`, which must lie in 0 to
// 36. Any result but `built` leaves `text` empty: nothing may be sent.
BuildResult build_command(int command, CommandValues& values, Parameters& parameters);

}  // namespace zorvik::commands
