/*
 * Decides from a setting's value whether it is on, off or refused, comparing words without regard
 * to case.
 */
#include "run/switch_settings.h"

#include <algorithm>

#include "numbers/characters.h"

namespace zorvik::run {

namespace {

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return numbers::same_without_case(text, word); });
}

}  // namespace

// The whole text must match, so "1 " and "01" are refused, and a refused setting is also off. The
// name serves only to word the refusal.
SwitchChoice switch_choice(std::string_view name, std::optional<std::string_view> value) {
  if (!value) return {};
  const std::string_view text = *value;
  if (is_one_of(text, {"", "0", "no", "false", "off"})) return {};
  if (is_one_of(text, {"1", "yes", "true", "on"})) return {true, {}};
  return {false, std::string(name) + "=" + std::string(text) +
                     " is neither on (1, yes, true, on) nor off (0, no, false, off); nothing sent "
                     "to the radio"};
}

}  // namespace zorvik::run
