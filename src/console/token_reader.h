#pragma once
// Reads replies from the console as a stream of characters, the way the
// prompts expect: every read skips blanks and line breaks before its value,
// ends at the first character that cannot continue the value (or when its
// width is used up), and leaves that character and the rest of the line for
// the next read. A reply that is not a number stores nothing and stays
// unread. Characters are taken one at a time, never a line at a time, so
// "1 5" answers two prompts. A number of any length is read whole, in
// bounded memory: nothing of it is left for the next read. What one read of
// the terminal brings (Terminal::read_some) is kept until it is used, so
// the terminal alone decides how far ahead of the prompts input is read.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace zorvik::console {

class TokenReader {
 public:
  explicit TokenReader(Terminal& terminal) : terminal_(terminal) {}

  enum class Status { value, not_a_number, end_of_input };

  struct Integer {
    Status status;
    std::int64_t value;  // saturates far beyond 16 bits
    std::int16_t low_16_bits;
    std::string text;  // the number as typed, shortened (numbers::shown_number)
  };
  // A whole number: optional sign, digits. `width` > 0 limits the characters
  // taken, the sign counting as one ("%2d" reads "-12" as -1 and leaves "2").
  Integer read_integer(int width = 0);

  struct Decimal {
    Status status;
    float value;       // rounded straight to single precision
    std::string text;  // the number as typed, shortened (numbers::shown_number)
  };
  // A decimal number: optional sign, digits and fraction, optional exponent
  // introduced by E or e. An exponent mark (and sign) with no digits after
  // it is read with the number ("1e 2" leaves " 2").
  Decimal read_decimal();

  // One word: everything up to the next blank or line break, which stays
  // unread. `end_of_input` when no word came before the input ended.
  Status read_word(std::string& word);

  // The next character as it stands, blanks included; `Terminal::end_of_input`
  // at the end.
  int read_char();

  // Throws away the rest of the current line, its line break included.
  // Returns false when the input ended first.
  bool discard_line();

 private:
  // The next character, fetching more when none is at hand; end_of_input
  // once the input has ended.
  int peek() {
    if (!given_back_.empty()) return static_cast<unsigned char>(given_back_.front());
    if (fetched_.empty() && !fetch()) return Terminal::end_of_input;
    return static_cast<unsigned char>(fetched_.front());
  }
  // Takes the character peek returned.
  void take() {
    if (!given_back_.empty()) {
      given_back_.erase(0, 1);
    } else {
      fetched_.remove_prefix(1);
    }
  }
  // Reads more from the terminal into fetched_; false when the input ended.
  bool fetch();
  void give_back(const std::string& text) { given_back_.insert(0, text); }
  // Skips blanks and line breaks; false when the input ended.
  bool skip_blanks();

  Terminal& terminal_;
  std::string given_back_;    // characters given back, read before fetched_
  std::string_view fetched_;  // what the terminal's last read brought, not yet read
  bool ended_ = false;
};

}  // namespace zorvik::console
