#include "run/settings.h"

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

std::vector<Variable> environment_variables(char** envp) {
  std::vector<Variable> variables;
  for (char** entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    // From the second character: Windows keeps names such as "=C:".
    const std::size_t equals = text.find('=', 1);
    if (equals == std::string_view::npos) {
      variables.emplace_back(text, std::string_view());
    } else {
      variables.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  return variables;
}

}  // namespace zorvik::run
