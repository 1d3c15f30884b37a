#include "run/settings.h"

#include "numbers/characters.h"
#include "run/trace.h"
#include "run/unknown_settings.h"

namespace zorvik::run {

Settings read_settings(const std::vector<Variable>& environment, bool ignore_case) {
  Settings settings;
  std::vector<std::string_view> names;
  // Where a name comes twice, the first counts.
  std::optional<std::string> confirm;
  std::optional<std::string> strict;
  std::optional<std::string> trace;
  for (const auto& [name, value] : environment) {
    names.push_back(name);
    const std::optional<SettingName> known = setting_name(name, ignore_case);
    if (!known) continue;
    switch (known->kind) {
      case SettingName::Kind::confirm:
        if (!confirm) confirm = std::string(value);
        break;
      case SettingName::Kind::strict:
        if (!strict) strict = std::string(value);
        break;
      case SettingName::Kind::trace:
        if (!trace) trace = std::string(value);
        break;
      case SettingName::Kind::device: {
        auto& device = settings.ports[known->port].device;
        if (!device) device = std::string(value);
        break;
      }
      case SettingName::Kind::radio:
        settings.radios.emplace(known->port, std::string(value));
        break;
      case SettingName::Kind::line: {
        auto& line = settings.ports[known->port].line;
        if (!line) line = std::string(value);
        break;
      }
    }
  }
  settings.confirm = confirm_choice(confirm ? confirm->c_str() : nullptr);
  settings.strict = strict_choice(strict ? strict->c_str() : nullptr);
  settings.trace = trace_choice(trace ? trace->c_str() : nullptr);
  settings.warnings = unknown_setting_warnings(names, ignore_case);
  return settings;
}

std::vector<Variable> environment_variables(char** envp, bool ignore_case) {
  std::vector<Variable> variables;
  for (char** entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
    // Every other variable gets one look at its first characters, and is
    // neither measured nor kept.
    const char* const start = *entry;
    if ((ignore_case ? numbers::ascii_upper(start[0]) : start[0]) != setting_prefix[0]) continue;
    std::size_t head = 0;
    while (head < setting_prefix.size() && start[head] != '\0') ++head;
    if (!meant_for_us(std::string_view(start, head), ignore_case)) continue;
    const std::string_view text = start;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
      variables.emplace_back(text, std::string_view());
    } else {
      variables.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  return variables;
}

}  // namespace zorvik::run
