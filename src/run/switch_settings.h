#pragma once
// The settings that are either on or off: ZORVIK_CONFIRM, ZORVIK_STRICT and
// ZORVIK_TRACE, all read by the one rule below. Each is given its value as
// the environment holds it (nothing when it is not set), so that whoever
// reads the environment can hand it on.

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::run {

// "1", "yes", "true" and "on" turn a setting on; unset, "", "0", "no",
// "false" and "off" leave it off (each word in any case). Any other value
// is refused: whoever set it meant to be told, so the run sends nothing.
struct SwitchChoice {
  bool on = false;
  std::string refusal;  // when refused: one line for the report
};
SwitchChoice switch_choice(std::string_view name, std::optional<std::string_view> value);

}  // namespace zorvik::run
