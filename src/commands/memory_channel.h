#pragma once
// The memory channel commands, which write the channel in at least two
// digits: a channel below 10 gets a "0" before it.

#include "commands/command_table.h"
#include "commands/command_values.h"
#include "commands/parameters.h"

namespace zorvik::commands {

// Command 26 as `entry` has it for `family`: on a TS-440 ";FN2;MC0<channel>;".
BuildResult build_memory_select(CommandValues& values, Parameters& parameters,
                                const FamilyText& entry, Family family);

// Command 13: writes channel, frequency and mode, then recalls the channel;
// on a TS-440 ";FN0;MW0 <channel><field><mode>0    ;FN2;MC0<channel>;", with
// the family's tuner command ("AT1;") after it when the frequency was
// negative.
BuildResult build_memory_write(CommandValues& values, Parameters& parameters,
                               const FamilyText& entry, Family family);

}  // namespace zorvik::commands
