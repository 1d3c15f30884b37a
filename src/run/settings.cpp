#include "run/settings.h"

#include "run/unknown_settings.h"

namespace zorvik::run {

namespace {

// Whether `name` is `wanted`, in any case when `ignore_case`.
bool is_named(std::string_view name, std::string_view wanted, bool ignore_case) {
  if (name.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (ignore_case && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != wanted[i]) return false;
  }
  return true;
}

}  // namespace

Settings read_settings(const std::vector<Variable>& environment, bool ignore_case) {
  Settings settings;
  std::vector<std::string_view> names;
  std::optional<std::string> confirm;
  bool temporary_folder_seen = false;
  std::optional<bool> trace;
  std::optional<bool> strict;
  for (const auto& [name, value] : environment) {
    names.push_back(name);
    if (name == "TMPDIR") {
      if (!temporary_folder_seen && !value.empty() && value.front() == '/') {
        settings.temporary_folder = std::string(value);
      }
      temporary_folder_seen = true;
      continue;
    }
    // Switches: "1" turns one on.
    if (is_named(name, "ZORVIK_TRACE", ignore_case)) {
      if (!trace) trace = value == "1";
      continue;
    }
    if (is_named(name, "ZORVIK_STRICT", ignore_case)) {
      if (!strict) strict = value == "1";
      continue;
    }
    const std::optional<SettingName> known = setting_name(name, ignore_case);
    if (!known) continue;
    switch (known->kind) {
      case SettingName::Kind::confirm:
        if (!confirm) confirm = std::string(value);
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
  settings.trace = trace.value_or(false);
  settings.strict = strict.value_or(false);
  settings.confirm = confirm_choice(confirm ? confirm->c_str() : nullptr);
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
