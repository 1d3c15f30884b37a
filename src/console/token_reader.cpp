#include "console/token_reader.h"

#include "numbers/characters.h"
#include "numbers/conversions.h"

namespace zorvik::console {

using numbers::is_blank;

bool TokenReader::fetch() {
  // Once the input has ended it stays ended, even on a terminal where a
  // later read could bring more.
  if (ended_) return false;
  fetched_ = terminal_.read_some();
  ended_ = fetched_.empty();
  return !ended_;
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
  if (!skip_blanks()) return {Status::end_of_input, 0, 0, {}};
  numbers::IntegerScanner scanner;
  const auto room = [&] { return width <= 0 || scanner.length() < static_cast<unsigned>(width); };
  for (int c = peek(); c != Terminal::end_of_input && room() && scanner.feed(static_cast<char>(c));
       c = peek()) {
    take();
  }
  if (!scanner.complete()) {
    // At most a sign was taken: it stays unread with what follows it.
    if (scanner.length() != 0) give_back(scanner.text());
    return {Status::not_a_number, 0, 0, {}};
  }
  return {Status::value, scanner.value(), scanner.low_16_bits(), scanner.text()};
}

TokenReader::Decimal TokenReader::read_decimal() {
  if (!skip_blanks()) return {Status::end_of_input, 0.0f, {}};
  numbers::DecimalScanner scanner(/*d_exponent=*/false);
  // Until a digit comes, what was taken may have to be given back: a sign
  // and a point at most.
  std::string taken;
  for (int c = peek(); c != Terminal::end_of_input && scanner.feed(static_cast<char>(c));
       c = peek()) {
    if (scanner.complete_length() == 0) taken.push_back(static_cast<char>(c));
    take();
  }
  if (scanner.complete_length() == 0) {
    give_back(taken);
    return {Status::not_a_number, 0.0f, {}};
  }
  // What followed the number and was taken in the hope of an exponent (the
  // "e" of "1e 2", or "e+") is read as part of it, as the C library's %f
  // reads it: the next read starts after it.
  return {Status::value, scanner.value(), scanner.text()};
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
