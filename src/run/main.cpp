// The program's entry: reads the settings from the environment, once, and
// hands them with the command line and the host's console and serial
// service to `run`, which reports a warning for each variable in the
// environment that looks meant for zorvik but is not one it reads.

#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "clock/clock.h"
#include "console/terminal.h"
#include "run/run.h"
#include "run/settings.h"
#include "serial/port.h"

namespace {
// Windows spells an environment variable's name in any case.
#ifdef _WIN32
constexpr bool names_ignore_case = true;
#else
constexpr bool names_ignore_case = false;
#endif
}  // namespace

int main(int argc, char** argv, char** envp) {
  try {
    std::vector<std::string_view> words(argv + 1, argv + argc);
    // The one clock every bound of the run is measured on.
    zorvik::clock::Clock& clock = zorvik::clock::host_clock();
    auto terminal = zorvik::console::make_host_terminal(clock);
    const zorvik::run::Settings settings = zorvik::run::read_settings(
        zorvik::run::environment_variables(envp, names_ignore_case), names_ignore_case);
    auto serial = zorvik::serial::make_host_serial_service(clock);
    return zorvik::run::run(words, *terminal, *serial, settings);
  } catch (const std::bad_alloc&) {
    // Nothing is left to build a report with: a fixed line, written as it
    // is. Whatever was on its way to the radio was cut whole or not begun.
    std::fputs("zorvik: out of memory; the run was stopped\n", stderr);
    return zorvik::run::exit_failed;
  }
}
