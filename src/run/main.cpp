// The program's entry: hands the command line and the host's console and
// serial service to `run`, after a warning for each variable in the
// environment that looks meant for zorvik but is not one it reads.

#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "run/run.h"
#include "run/unknown_settings.h"
#include "serial/port.h"

int main(int argc, char** argv, char** envp) {
  std::vector<std::string_view> words(argv + 1, argv + argc);
  auto terminal = zorvik::console::make_host_terminal();
  std::vector<std::string_view> names;
  for (char** variable = envp; variable != nullptr && *variable != nullptr; ++variable) {
    const std::string_view entry = *variable;
    // From the second character: Windows keeps names such as "=C:".
    names.push_back(entry.substr(0, entry.find('=', 1)));
  }
#ifdef _WIN32
  constexpr bool names_ignore_case = true;
#else
  constexpr bool names_ignore_case = false;
#endif
  for (const auto& warning : zorvik::run::unknown_setting_warnings(names, names_ignore_case)) {
    terminal->report(warning);
  }
  auto serial = zorvik::serial::make_host_serial_service();
  return zorvik::run::run(words, *terminal, *serial);
}
