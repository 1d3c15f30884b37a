#pragma once
// The one reader for a number written in decimal digits alone, as setting
// names, addresses, line settings and port words write them: no sign, no
// blank, nothing after the digits, and a range it must lie in.

#include <charconv>
#include <optional>
#include <string_view>

#include "numbers/characters.h"

namespace zorvik::numbers {

// Whether digits may start with a 0 that adds nothing ("007").
enum class LeadingZeros { refused, allowed };

// `text` as a number from `lowest` to `highest` (neither below 0), written
// in digits alone; nothing when it is not one, whatever it holds and however
// many digits it has. With `LeadingZeros::refused` a number starts with 0
// only when it is 0.
inline std::optional<long> digits_value(std::string_view text, long lowest, long highest,
                                        LeadingZeros zeros = LeadingZeros::refused) {
  if (text.empty() || !is_digit(text.front())) return std::nullopt;
  if (zeros == LeadingZeros::refused && text.size() > 1 && text.front() == '0') {
    return std::nullopt;
  }
  unsigned long value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  if (value < static_cast<unsigned long>(lowest) || value > static_cast<unsigned long>(highest)) {
    return std::nullopt;
  }
  return static_cast<long>(value);
}

}  // namespace zorvik::numbers
