#pragma once
// Makes the control text for the run's command number.

#include <string>
#include <string_view>

#include "commands/command_values.h"
#include "commands/parameters.h"
#include "commands/radio_family.h"

namespace zorvik::commands {

// Obtains the mode at `position` (commands 8 and 13): `built` once it is
// stored, else why not.
BuildResult take_mode(CommandValues& values, Parameters& parameters, int position);

// Fills `values.text` for command number `command`, which must lie in 0 to
// 36, as the radios of `family` take it, and `values.report` with what they
// report after it. Any result but `built` leaves `text` empty: nothing may
// be sent. A command the family lacks is `not_on_radio` before any value is
// asked for.
BuildResult build_command(int command, CommandValues& values, Parameters& parameters,
                          Family family = Family::ts440);

// A table pattern (command_table.h) with the values in its places.
std::string fill_pattern(std::string_view pattern, const CommandValues& values, Family family);

// The line that refuses a command `family` lacks (the tuner's, when
// `tuner`): "the TS-480 family (TS-480) has no SELECT MEMORY command;
// nothing sent to the radio".
std::string not_on_radio_line(int command, Family family, bool tuner);

}  // namespace zorvik::commands
