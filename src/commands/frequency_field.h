#pragma once
// The frequency in the form the radio takes: whole hertz, exactly eleven
// digits with leading zeros, from kHz as the operator enters them.

#include <string>

#include "commands/build_command.h"
#include "commands/parameters.h"
#include "run/run_state.h"

namespace zorvik::commands {

inline constexpr int hz_field_digits = 11;

// Converts `frequency` (kHz, not negative) to Hz, the product rounded to
// single precision as the radio's original control software did (so 21123.455
// kHz is 21123456 Hz), and sets `pad` to the zeros that fill the whole hertz
// to eleven digits. Returns false, leaving `pad` empty, when the value is not
// finite or needs more than eleven digits.
bool make_hz_field(run::RunState& state);

// `pad` and the whole hertz of `frequency` (Hz), rounded to nearest with
// halves away from zero: the eleven-digit field.
std::string hz_field(const run::RunState& state);

// Obtains the frequency for `position`, applies the negative-entry rule (a
// negative frequency asks for the antenna tuner: `tuner` = 1 and the value
// made positive) and makes the Hz field.
BuildResult take_frequency(run::RunState& state, Parameters& parameters, int position);

// Commands 5 and 7: ";FA<field>;" (or FB), followed by "AT1;" when the tuner
// was asked for.
BuildResult build_frequency_command(run::RunState& state, Parameters& parameters, char vfo);

}  // namespace zorvik::commands
