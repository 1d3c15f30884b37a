#pragma once
// One run of the program: the command line, the port, the command number,
// the text built and sent. At most one command is sent per run.

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "run/settings.h"
#include "serial/port.h"

namespace zorvik::run {

// Exit statuses, for scripts.
enum ExitStatus : int {
  exit_sent = 0,             // the command went out without error (or --help or
                             // --version was answered)
  exit_failed = 1,           // a character failed, the port was unusable, input ended,
                             // a value could not be used, or a setting was refused
                             // (ZORVIK_STRICT=1: a warning)
  exit_no_such_command = 2,  // a command number outside 0 to 36: one line says which,
                             // nothing is sent
  exit_not_confirmed = 3     // sent whole, but with ZORVIK_CONFIRM=1 the radio did not
                             // confirm it: no answer, refused, or it reports otherwise
};

// `words` are the command-line words after the program's name; `settings`
// what the environment says. Its warnings (for ZORVIK_ variables zorvik
// does not know) are reported first: with ZORVIK_STRICT=1 they end the
// run, sending nothing.
int run(const std::vector<std::string_view>& words, console::Terminal& terminal,
        serial::SerialService& serial, const Settings& settings = {});

}  // namespace zorvik::run
