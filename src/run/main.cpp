// The program's entry: hands the command line and the host's console and
// serial service to `run`.

#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "run/run.h"
#include "serial/port.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> words(argv + 1, argv + argc);
  auto terminal = zorvik::console::make_host_terminal();
  auto serial = zorvik::serial::make_host_serial_service();
  return zorvik::run::run(words, *terminal, *serial);
}
