// The program's entry: hands the command line and the host's console and
// serial service to `run`.

#include <cstdio>
#include <new>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "run/run.h"
#include "serial/port.h"

int main(int argc, char** argv) {
  try {
    std::vector<std::string_view> words(argv + 1, argv + argc);
    auto terminal = zorvik::console::make_host_terminal();
    auto serial = zorvik::serial::make_host_serial_service();
    return zorvik::run::run(words, *terminal, *serial);
  } catch (const std::bad_alloc&) {
    // Nothing is left to build a report with: a fixed line, written as it
    // is. Whatever was on its way to the radio was cut whole or not begun.
    std::fputs("zorvik: out of memory; the run was stopped\n", stderr);
    return zorvik::run::exit_failed;
  }
}
