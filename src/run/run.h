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
  exit_sent = 0,             // the whole command is known to have reached the radio's end
                             // of the port, and was confirmed when asked (or --help or
                             // --version was answered)
  exit_failed = 1,           // the radio did not get the whole command (none, or a prefix),
                             // the port was unusable, input ended, a value could not be
                             // used, or a setting was refused (ZORVIK_STRICT=1: a warning)
  exit_no_such_command = 2,  // a command number outside 0 to 36: one line says which,
                             // nothing is sent
  exit_not_confirmed = 3     // the whole command left, but with ZORVIK_CONFIRM=1 the radio
                             // did not confirm it, or whether it arrived cannot be known
                             // (a retry may repeat it)
};

// `words` are the command-line words after the program's name; `settings`
// what the environment says. Its warnings (for ZORVIK_ variables zorvik
// does not know) are reported first: with ZORVIK_STRICT=1 they end the
// run, sending nothing.
int run(const std::vector<std::string_view>& words, console::Terminal& terminal,
        serial::SerialService& serial, const Settings& settings = {});

}  // namespace zorvik::run
