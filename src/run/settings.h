#pragma once
// Everything the environment says to a run, read once when the program
// starts and handed down: nothing below reads the environment itself.
//
//   ZORVIK_CONFIRM=1        ask the radio whether it did what was sent
//   ZORVIK_TRACE=1          trace every byte on the line to standard error
//   ZORVIK_STRICT=1         every warning is a refusal
//   ZORVIK_COM<n>           the device or network address for COM n
//   ZORVIK_COM<n>_LINE      its line ("9600", "4800,8N2")
//   ZORVIK_COM<n>_RADIO     the radio family on it ("ts590"; radio_setting.h)
//
// CONFIRM, TRACE and STRICT are switches: 1, yes, true or on turn one on
// (switch_settings.h).

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/switch_settings.h"
#include "serial/resolve_port.h"

namespace zorvik::run {

struct Settings {
  SwitchChoice confirm;               // ZORVIK_CONFIRM, with its refusal if any
  SwitchChoice trace;                 // ZORVIK_TRACE, with its refusal if any
  SwitchChoice strict;                // ZORVIK_STRICT, with its refusal if any
  serial::PortSettings ports;         // ZORVIK_COMn and ZORVIK_COMn_LINE
  std::map<int, std::string> radios;  // ZORVIK_COMn_RADIO, as given
  std::vector<std::string> warnings;  // one per name that looks meant for us
};

// One variable of the environment: its name and value.
using Variable = std::pair<std::string_view, std::string_view>;

// The settings `environment` gives. `ignore_case`: the host's variable
// names are the same in any case (Windows). Where a name comes twice, the
// first counts, as for getenv.
Settings read_settings(const std::vector<Variable>& environment, bool ignore_case);

// The entries of a C environment ("NAME=value") that read_settings looks
// at, those whose name starts with ZORVIK_ (in any case when
// `ignore_case`), as variables.
std::vector<Variable> environment_variables(char** envp, bool ignore_case);

}  // namespace zorvik::run
