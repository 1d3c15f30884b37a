#pragma once
// The words that ask about the program instead of sending a command:
// "--help" (or "-h") and "--version", each only as the single word on the
// command line. Anywhere else they are read as numbers like any other word.
// ("--status n", which asks the radio, is run's.)

#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "zorvik_version.h"

namespace zorvik::run {

inline constexpr std::string_view program_version = ZORVIK_VERSION;

// When `words` is exactly one of those words, writes the usage summary or
// "ZORVIK <version>" and a line break to the terminal and returns true.
// Otherwise writes nothing and returns false.
bool answer_question(const std::vector<std::string_view>& words, console::Terminal& terminal);

}  // namespace zorvik::run
