#pragma once
// The prompts for values the command line did not give. Each prints its
// prompt (no line break: the reply goes on the same line), reads one value
// with the token reader and stores it in the field it is given. At the port
// and mode prompts a number no 16-bit field holds is out of range, and the
// prompt asks again; at the channel prompt it is refused, not wrapped:
// `refused`, and `refusal` says which number it was.

#include <cstdint>
#include <string>

#include "commands/command_values.h"
#include "commands/parameters.h"
#include "console/terminal.h"
#include "console/token_reader.h"

namespace zorvik::console {

class Prompts {
 public:
  Prompts(Terminal& terminal, TokenReader& reader) : terminal_(terminal), reader_(reader) {}

  // "Enter COM port # 1-4: " on a cleared screen, again until 1 to 4 is
  // given, into `port`: `given` or `ended`.
  commands::Reply ask_port(std::int16_t& port);

  // The frequency in kHz, once, any value; `frequency_entry` gets the text.
  commands::Reply ask_frequency(commands::CommandValues& values);

  // The memory channel, once, any value.
  commands::Reply ask_channel(commands::CommandValues& values);

  // The mode list, then "Enter desired mode number 1-6: " until 1 to 6 is
  // given: `given` or `ended`.
  commands::Reply ask_mode(commands::CommandValues& values);

  // After a `refused` reply: the line that says which number.
  const std::string& refusal() const { return refusal_; }

 private:
  Terminal& terminal_;
  TokenReader& reader_;
  std::string refusal_;
};

}  // namespace zorvik::console
