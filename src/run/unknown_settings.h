#pragma once
// The warning for an environment variable that looks meant for zorvik (its
// name starts with ZORVIK_) but is not one the program reads: a misspelt
// ZORVIK_COM1 would otherwise leave the port on its default device without
// a word. The run goes on, unless ZORVIK_STRICT=1 makes the warning a
// refusal.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::run {

// Whether `name` starts with ZORVIK_ (in any case when `ignore_case`): the
// names zorvik reads or warns about, and the one look that every other
// variable of the environment gets.
bool meant_for_us(std::string_view name, bool ignore_case);
constexpr std::string_view setting_prefix = "ZORVIK_";

// The on-or-off settings' names (switch_settings.h).
inline constexpr std::string_view confirm_name = "ZORVIK_CONFIRM";
inline constexpr std::string_view strict_name = "ZORVIK_STRICT";
inline constexpr std::string_view trace_name = "ZORVIK_TRACE";

// The names zorvik reads: ZORVIK_COM<n>, ZORVIK_COM<n>_LINE and
// ZORVIK_COM<n>_RADIO for a port
// number n (0 to 32767, written without leading zeros), ZORVIK_CONFIRM and
// ZORVIK_STRICT and ZORVIK_TRACE.
// `ignore_case`: the host's variable names are the same in any case
// (Windows), so "zorvik_com1" is ZORVIK_COM1 there.
bool is_known_setting(std::string_view name, bool ignore_case);

// What a known name stands for: nothing when it is not one.
struct SettingName {
  enum class Kind { confirm, strict, trace, device, line, radio } kind = Kind::confirm;
  int port = 0;  // for `device`, `line` and `radio`
};
std::optional<SettingName> setting_name(std::string_view name, bool ignore_case);

// One warning line (without the program's prefix) for each of `names` that
// starts with ZORVIK_ and is not known, in their order:
//   warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?
// The name suggested is the known one nearest in edit distance, with the
// port number taken from the digits typed (1 when there are none).
std::vector<std::string> unknown_setting_warnings(const std::vector<std::string_view>& names,
                                                  bool ignore_case);

}  // namespace zorvik::run
