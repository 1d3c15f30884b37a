#pragma once
// The one record of a run: the values a command is built from and builds,
// and the port and command number. `run` owns it and hands the prompts, the
// menu and the builders the fields they fill. Start values are the ones a run
// begins with.

#include <array>
#include <cstdint>

#include "commands/command_values.h"

namespace zorvik::run {

// Numeric values of command-line words 1 and 2, the only ones read as
// integers before the command is known; slot 0 is never written, so slot n
// is word n. Slot 2 doubles as the command number, whether from the command
// line or from the menu.
using ArgumentTable = std::array<std::int16_t, 3>;

struct RunState : commands::CommandValues {
  std::int16_t port = -1;  // COM port number, 1 = COM1
  ArgumentTable args{};    // all 0

  std::int16_t& command() { return args[2]; }
  std::int16_t command() const { return args[2]; }
};

}  // namespace zorvik::run
