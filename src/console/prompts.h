#pragma once
// The prompts for values the command line did not give. Each prints its
// prompt (no line break: the reply goes on the same line), reads one value
// with the token reader and stores it in the run's state.

#include "commands/parameters.h"
#include "console/terminal.h"
#include "console/token_reader.h"
#include "run/run_state.h"

namespace zorvik::console {

class Prompts {
 public:
  Prompts(Terminal& terminal, TokenReader& reader) : terminal_(terminal), reader_(reader) {}

  // "Enter COM port # 1-4: " on a cleared screen, again until 1 to 4 is
  // given. Returns false when the input ended.
  bool ask_port(run::RunState& state);

  // The frequency in kHz, once, any value; `frequency_entry` gets the text.
  commands::Reply ask_frequency(run::RunState& state);

  // The memory channel, once, any value; a channel below 10 sets the "0"
  // prefix.
  commands::Reply ask_channel(run::RunState& state);

  // The mode list, then "Enter desired mode number 1-6: " until 1 to 6 is
  // given. Returns false when the input ended.
  bool ask_mode(run::RunState& state);

 private:
  Terminal& terminal_;
  TokenReader& reader_;
};

}  // namespace zorvik::console
