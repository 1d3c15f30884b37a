#include "run/settings.h"

#include <iterator>
#include <map>
#include <optional>

#include "numbers/characters.h"
#include "run/unknown_settings.h"

namespace zorvik::run {

namespace {

// The on-or-off settings: each one's kind of name, its name and the field
// it sets.
struct Switch {
  SettingName::Kind kind;
  std::string_view name;
  SwitchChoice Settings::*choice;
};
constexpr Switch switches[] = {
    {SettingName::Kind::confirm, confirm_name, &Settings::confirm},
    {SettingName::Kind::trace, trace_name, &Settings::trace},
    {SettingName::Kind::strict, strict_name, &Settings::strict},
};
constexpr std::size_t switch_count = std::size(switches);

// The values read, by name, before they are made settings.
struct Values {
  std::optional<std::string> switches[switch_count];
  std::map<int, std::optional<std::string>> radios;
};

// Where the value of a setting named `known` is kept: a port's device and
// line in `settings`, the others in `values` until all the environment is
// read.
std::optional<std::string>& value_place(const SettingName& known, Settings& settings,
                                        Values& values) {
  switch (known.kind) {
    case SettingName::Kind::device:
      return settings.ports[known.port].device;
    case SettingName::Kind::line:
      return settings.ports[known.port].line;
    case SettingName::Kind::radio:
      return values.radios[known.port];
    case SettingName::Kind::confirm:
    case SettingName::Kind::strict:
    case SettingName::Kind::trace:
      break;
  }
  std::size_t i = 0;
  while (switches[i].kind != known.kind) ++i;
  return values.switches[i];
}

}  // namespace

Settings read_settings(const std::vector<Variable>& environment, bool ignore_case) {
  Settings settings;
  std::vector<std::string_view> names;
  Values values;
  for (const auto& [name, value] : environment) {
    names.push_back(name);
    const std::optional<SettingName> known = setting_name(name, ignore_case);
    if (!known) continue;
    std::optional<std::string>& place = value_place(*known, settings, values);
    // Where a name comes twice, the first counts, as for getenv.
    if (!place) place = std::string(value);
  }
  for (std::size_t i = 0; i < switch_count; ++i) {
    settings.*switches[i].choice = switch_choice(switches[i].name, values.switches[i]);
  }
  for (auto& [port, radio] : values.radios) settings.radios.emplace(port, std::move(*radio));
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
    // Counting stops at the terminator, so an entry shorter than the prefix is not read past its
    // end.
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
