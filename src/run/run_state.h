#pragma once
// The one record of a run: the values a command is built from and builds,
// and the port and command number. `run` owns it and hands the prompts, the
// menu and the builders the fields they fill. Start values are the ones a run
// begins with.

#include <cstdint>
#include <limits>

#include "commands/command_values.h"

namespace zorvik::run {

// The highest port number a port word names: port words are 16-bit
// integers, as the command number is, and COM n is any n from 1 up to it.
inline constexpr int highest_port = std::numeric_limits<std::int16_t>::max();

struct RunState : commands::CommandValues {
  std::int16_t port = -1;    // COM port number, 1 = COM1; from word 1 or the prompt
  std::int16_t command = 0;  // command number; from word 2 or the menu
};

}  // namespace zorvik::run
