#pragma once
// The frequency in the form the radio takes: whole hertz, exactly eleven
// digits with leading zeros, from kHz as the operator enters them.

#include <cstdint>
#include <string>

#include "commands/command_table.h"
#include "commands/command_values.h"
#include "commands/parameters.h"

namespace zorvik::commands {

inline constexpr int hz_field_digits = 11;

// Sets `hz` to `frequency` (kHz, not negative) times 1000, the product rounded
// to single precision, so that each entry has one result on every host (so
// 21123.455 kHz is 21123456 Hz), and sets `pad` to the zeros that fill the
// whole hertz to eleven digits. Returns false, leaving `pad` empty, when the
// value is not finite or needs more than eleven digits.
bool make_hz_field(CommandValues& values);

// `pad` and the whole hertz of `hz`, rounded to nearest with halves away from
// zero: the eleven-digit field.
std::string hz_field(const CommandValues& values);

// The whole hertz the eleven-digit field holds.
std::uint64_t field_hz(const CommandValues& values);

// Obtains the frequency for `position`, applies the negative-entry rule (a
// negative frequency asks for the antenna tuner: `tuner` set and the value
// made positive) and makes the Hz field.
BuildResult take_frequency(CommandValues& values, Parameters& parameters, int position);

// Commands 5 and 7 as `entry` has them for `family` (";FA<field>;" or FB),
// followed by the family's tuner command ("AT1;") when the tuner was asked
// for; not_on_radio where the family has none.
BuildResult build_frequency_command(CommandValues& values, Parameters& parameters,
                                    const FamilyText& entry, Family family);

}  // namespace zorvik::commands
