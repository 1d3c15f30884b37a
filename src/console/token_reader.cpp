#include "console/token_reader.h"

#include "numbers/characters.h"
#include "numbers/conversions.h"

namespace zorvik::console {

using numbers::is_blank;
using numbers::is_digit;

namespace {

constexpr std::int64_t saturation = std::int64_t{1} << 40;

}  // namespace

int TokenReader::peek() {
  if (ahead_.empty()) {
    // Once the input has ended it stays ended, even on a terminal where a
    // later read could bring more.
    if (ended_) return Terminal::end_of_input;
    const int c = terminal_.read_char();
    if (c == Terminal::end_of_input) {
      ended_ = true;
      return c;
    }
    ahead_.push_back(static_cast<char>(c));
  }
  return static_cast<unsigned char>(ahead_.front());
}

bool TokenReader::skip_blanks() {
  for (;;) {
    const int c = peek();
    if (c == Terminal::end_of_input) return false;
    if (!is_blank(c)) return true;
    take();
  }
}

TokenReader::Integer TokenReader::read_integer(int width) {
  if (!skip_blanks()) return {Status::end_of_input, 0, 0};
  std::string taken;
  const auto room = [&] { return width <= 0 || static_cast<int>(taken.size()) < width; };
  bool negative = false;
  int c = peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    taken.push_back(static_cast<char>(c));
    take();
  }
  std::int64_t magnitude = 0;
  std::uint32_t low = 0;
  bool any_digit = false;
  while (room() && is_digit(c = peek())) {
    if (taken.size() == numbers::longest_number) {
      // Longer than any number a reply needs: no number at all.
      give_back(taken);
      return {Status::not_a_number, 0, 0};
    }
    const int digit = c - '0';
    magnitude = magnitude >= saturation ? saturation : magnitude * 10 + digit;
    low = (low * 10u + static_cast<std::uint32_t>(digit)) & 0xFFFFu;
    any_digit = true;
    taken.push_back(static_cast<char>(c));
    take();
  }
  if (!any_digit) {
    give_back(taken);
    return {Status::not_a_number, 0, 0};
  }
  const std::int64_t low_signed = negative ? -static_cast<std::int64_t>(low) : low;
  return {Status::value, negative ? -magnitude : magnitude, numbers::low_16_bits(low_signed)};
}

TokenReader::Decimal TokenReader::read_decimal() {
  if (!skip_blanks()) return {Status::end_of_input, 0.0f, {}};
  numbers::DecimalScanner scanner(/*d_exponent=*/false);
  std::string taken;
  for (int c = peek(); c != Terminal::end_of_input && scanner.feed(static_cast<char>(c));
       c = peek()) {
    taken.push_back(static_cast<char>(c));
    take();
  }
  const std::size_t used = scanner.complete_length();
  if (used == 0 || scanner.too_long()) {
    give_back(taken);
    return {Status::not_a_number, 0.0f, {}};
  }
  // What followed the number and was taken in the hope of an exponent (the
  // "e" of "1e 2", or "e+") is read as part of it, as the C library's %f
  // reads it: the next read starts after it.
  return {Status::value, scanner.value(), taken.substr(0, used)};
}

TokenReader::Status TokenReader::read_word(std::string& word) {
  word.clear();
  if (!skip_blanks()) return Status::end_of_input;
  // Only so much of a word is kept; the rest is read and dropped.
  constexpr std::size_t kept = 80;
  for (int c = peek(); c != Terminal::end_of_input && !is_blank(c); c = peek()) {
    if (word.size() < kept) word.push_back(static_cast<char>(c));
    take();
  }
  return Status::value;
}

int TokenReader::read_char() {
  const int c = peek();
  if (c != Terminal::end_of_input) take();
  return c;
}

bool TokenReader::discard_line() {
  for (;;) {
    const int c = peek();
    if (c == Terminal::end_of_input) return false;
    take();
    if (c == '\n') return true;
  }
}

}  // namespace zorvik::console
