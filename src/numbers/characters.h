#pragma once
// The character classes and the letter case that the readers of numbers,
// settings and names share. Only ASCII counts: the program never changes
// the C locale, and a byte outside ASCII (or the end of input, -1) is
// neither a blank nor a digit, and has no case.

#include <string>
#include <string_view>

namespace zorvik::numbers {

// Space, tab, line feed, carriage return, vertical tab, form feed.
constexpr bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// '0' to '9'.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// 'A' to 'Z' as 'a' to 'z' (ascii_lower) and the other way (ascii_upper),
// every other byte as it is: tolower and toupper in the C locale, without a
// call into the C library.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with its letters in capitals.
inline std::string ascii_upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_upper(c);
  return result;
}

// Whether `a` and `b` are the same text but for the case of their letters.
constexpr bool same_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Whether `text` starts with `head`.
constexpr bool starts_with(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// Whether `text` starts with `head` but for the case of their letters.
constexpr bool starts_without_case(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && same_without_case(text.substr(0, head.size()), head);
}

}  // namespace zorvik::numbers
