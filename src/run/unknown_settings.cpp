/*
 * Tells the environment names the program reads from those that merely carry its prefix, and words
 * a warning for the latter. setting_name is the one parser: is_known_setting asks only whether it
 * found something, and unknown_setting_warnings passes over what it recognizes, then measures the
 * rest by edit distance against a short list of real names. Both start from meant_for_us, so other
 * variables are neither parsed nor warned about. Where case is ignored, the name is folded to
 * upper case before it is compared.
 */
#include "run/unknown_settings.h"

#include <algorithm>

#include "numbers/characters.h"
#include "numbers/digits.h"
#include "run/run_state.h"

namespace zorvik::run {

namespace {

constexpr std::string_view port_head = "ZORVIK_COM";
constexpr std::string_view line_tail = "_LINE";
constexpr std::string_view radio_tail = "_RADIO";

// A port number as port_variable writes it: digits, no leading zero but in
// "0", at most `highest_port`.
std::optional<long> port_number(std::string_view digits) {
  return numbers::digits_value(digits, 0, highest_port);
}

// The port number to suggest: the first digits typed, without leading
// zeros, when they make one; else 1.
std::string suggested_port(std::string_view name) {
  // With no digit both iterators reach the end and the view is empty, which gives "1".
  // "ZORVIK_COM007" gives "7", and 99999, above the highest port, gives "1".
  const auto is_digit = [](char c) { return numbers::is_digit(c); };
  const auto first = std::find_if(name.begin(), name.end(), is_digit);
  const auto last = std::find_if_not(first, name.end(), is_digit);
  std::string_view digits(first, static_cast<std::size_t>(last - first));
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return port_number(digits) ? std::string(digits) : std::string("1");
}

// Levenshtein distance: insertions, deletions and substitutions.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // One row of the table is enough: after round i, row[j] is the distance from the first i
  // characters of `a` to the first j of `b`.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten: the next column needs it as its diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

bool meant_for_us(std::string_view name, bool ignore_case) {
  return ignore_case ? numbers::starts_without_case(name, setting_prefix)
                     : numbers::starts_with(name, setting_prefix);
}

std::optional<SettingName> setting_name(std::string_view name, bool ignore_case) {
  if (!meant_for_us(name, ignore_case)) return std::nullopt;
  // The names below are compared exactly, so case is settled here; `folded` must outlive `n` and
  // `number`, which are views into it.
  const std::string folded = ignore_case ? numbers::ascii_upper(name) : std::string(name);
  const std::string_view n = folded;
  if (n == confirm_name) return SettingName{SettingName::Kind::confirm, 0};
  if (n == strict_name) return SettingName{SettingName::Kind::strict, 0};
  if (n == trace_name) return SettingName{SettingName::Kind::trace, 0};
  if (!numbers::starts_with(n, port_head)) return std::nullopt;
  std::string_view number = n.substr(port_head.size());
  SettingName::Kind kind = SettingName::Kind::device;
  // Strictly longer, so "_LINE" by itself is kept and then fails as a number; "12_LINE" is cut to
  // "12".
  if (number.size() > line_tail.size() &&
      number.substr(number.size() - line_tail.size()) == line_tail) {
    number.remove_suffix(line_tail.size());
    kind = SettingName::Kind::line;
  } else if (number.size() > radio_tail.size() &&
             number.substr(number.size() - radio_tail.size()) == radio_tail) {
    number.remove_suffix(radio_tail.size());
    kind = SettingName::Kind::radio;
  }
  const std::optional<long> port = port_number(number);
  if (!port) return std::nullopt;
  return SettingName{kind, static_cast<int>(*port)};
}

bool is_known_setting(std::string_view name, bool ignore_case) {
  return setting_name(name, ignore_case).has_value();
}

std::vector<std::string> unknown_setting_warnings(const std::vector<std::string_view>& names,
                                                  bool ignore_case) {
  std::vector<std::string> warnings;
  for (const std::string_view name : names) {
    if (!meant_for_us(name, ignore_case) || is_known_setting(name, ignore_case)) continue;
    const std::string folded = ignore_case ? numbers::ascii_upper(name) : std::string(name);
    const std::string port = suggested_port(name);
    // In order of preference when two are as near.
    const std::string candidates[] = {std::string(port_head) + port,
                                      std::string(port_head) + port + std::string(line_tail),
                                      std::string(port_head) + port + std::string(radio_tail),
                                      std::string(confirm_name),
                                      std::string(strict_name),
                                      std::string(trace_name)};
    const std::string* nearest = &candidates[0];
    std::size_t best = edit_distance(folded, *nearest);
    for (const std::string& candidate : candidates) {
      const std::size_t distance = edit_distance(folded, candidate);
      // Strictly less, so the earlier candidate keeps a tie. For ZORVIK_COM1_SPEED the distances
      // are 6 to ZORVIK_COM1, 4 to its _LINE name and 5 to its _RADIO name, so _LINE is suggested.
      if (distance < best) {
        best = distance;
        nearest = &candidate;
      }
    }
    // The name is shown as it was typed, not folded.
    warnings.push_back("warning: " + std::string(name) +
                       " is not a setting zorvik knows; did you mean " + *nearest + "?");
  }
  return warnings;
}

}  // namespace zorvik::run
