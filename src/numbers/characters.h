#pragma once
// The character classes the number readers share. Only ASCII counts: the
// program never changes the C locale, and a byte outside ASCII (or the end
// of input, -1) is neither a blank nor a digit.

namespace zorvik::numbers {

// Space, tab, line feed, carriage return, vertical tab, form feed.
constexpr bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// '0' to '9'.
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

// 'A' to 'Z' as 'a' to 'z', every other byte as it is: tolower in the C
// locale, without a call into the C library.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace zorvik::numbers
