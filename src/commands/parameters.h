#pragma once
// Where a command's parameters come from. Each parameter has a position on
// the command line (3, 4 or 5); the command line supplies it when it has that
// many words, the operator otherwise.

#include "commands/command_values.h"

namespace zorvik::commands {

enum class Reply {
  given,       // the value was stored
  unreadable,  // the reply was not a number; the field keeps what it held
  ended,       // standard input ended before a value came
};

class Parameters {
 public:
  virtual ~Parameters() = default;
  // Fills `frequency` (kHz) and `frequency_entry`.
  virtual Reply frequency(CommandValues& values, int position) = 0;
  // Fills `channel` (and, from the prompt, `channel_prefix`).
  virtual Reply channel(CommandValues& values, int position) = 0;
  // Fills `mode`; the prompt accepts only 1 to 6, the command line anything.
  virtual Reply mode(CommandValues& values, int position) = 0;
};

}  // namespace zorvik::commands
