#pragma once
// The radio's command interpreter, for each model (model.h); the TS-440's: applies one command (the
// text between two ";", without them) to the radio's state, checking its parameters as strictly as
// the radio does. A command that cannot be parsed or carried out leaves the state as it was and is
// answered "?;". Queries (FA; FB; MD; ID; IF; LK; AI; MR...;) are answered in the radio's own
// layout. Every outcome carries its effect in plain words, for the log.
//
// While the dial is locked (LK1) the radio refuses UP and DN, the dial's
// own steps; frequencies entered directly (FA, FB, memory recall) are still
// taken, as the lock holds the knob, not the computer interface.

#include <string>
#include <string_view>

#include "radio/model.h"
#include "radio/radio_state.h"

namespace zorvik::radio {

enum class Verdict {
  done,      // carried out; nothing to answer
  answered,  // a query; `reply` holds the answer
  refused,   // cannot be parsed or carried out; `reply` is "?;"
  ignored,   // an empty command, which the radio skips
};

struct Outcome {
  Verdict verdict = Verdict::ignored;
  std::string reply;   // what goes back on the line; may be empty
  std::string effect;  // what happened, in plain words
};

// As the TS-440 (the default model) does.
Outcome apply_command(RadioState& state, std::string_view command);

// As `model` does: its texts (model.h), its answers and its refusals.
Outcome apply_command(RadioState& state, const Model& model, std::string_view command);

// A command too long for the radio to take in: refused without being read.
Outcome overlong_command();

// The IF answer as a TS-440 sends it, 37 characters and ";": "IF", the
// dial frequency (11 digits of Hz), 5 blanks, the RIT/XIT offset as sign and
// 4 digits of Hz, RIT and XIT (0/1), the memory bank "0", the memory
// channel (2 digits), transmit (0/1), the mode, function (0 VFO A, 1 VFO B,
// 2 memory), scan and split digits, 4 blanks.
std::string status_answer(const RadioState& state);

// The IF answer in `model`'s layout; later models: "IF", 11 digits, "0000",
// the offset as sign and 5 digits, RIT, XIT, the bank (or hundreds), two
// channel digits, TX, mode (hex above 9), function, scan, split, "0000";
// the TS-890: five blanks and a blank or "-" before 4 offset digits.
std::string status_answer(const RadioState& state, const Model& model);

// One log line (no line break): the command as received with its ";",
// two blanks, then the effect; a refused command's effect begins "?; ".
// Characters that do not print are shown as \xNN.
std::string log_line(std::string_view command, const Outcome& outcome);

}  // namespace zorvik::radio
