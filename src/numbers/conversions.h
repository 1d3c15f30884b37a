#pragma once
// Conversions of command-line words to numbers, and the decimal-number
// scanner that the console's reader shares with them. Words are never
// rejected: anything that does not start with a number converts to zero.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::numbers {

// The low 16 bits of `value` as a signed number, the way a 16-bit machine
// stores an integer that has outgrown it (70000 gives 4464).
std::int16_t low_16_bits(std::int64_t value);

// Leading blanks, optional sign, decimal digits up to the first other
// character; no digits gives 0. Only the low 16 bits of the value are kept,
// however many digits the word has.
std::int16_t integer_value(std::string_view word);

// Leading blanks, optional sign, digits, optional point and digits, optional
// exponent introduced by E or D in either case. The decimal text is rounded
// straight to single precision (to nearest, ties to even). A word that does
// not start with a number, or whose number is longer than `longest_number`,
// gives 0.0.
float decimal_value(std::string_view word);

// The longest number read, in characters: far more than any frequency needs
// (100 GHz in Hz with a decimal fraction is well under 30), and a bound on
// what a reply or a word can make the program hold.
inline constexpr std::size_t longest_number = 256;

// A word read as a decimal number, as `decimal_value` reads it: whether a
// number starts it (and is no longer than `longest_number`), its value, and
// how many characters of the word it took, leading blanks included.
struct DecimalReading {
  bool number;
  float value;
  std::size_t used;
};
DecimalReading read_decimal(std::string_view word);

// How many characters of `word` integer_value reads: the leading blanks, the
// sign and the digits; 0 when no digit comes after the blanks and sign (the
// word does not start with a number). What follows them is not read.
std::size_t integer_length(std::string_view word);

// How many characters of `word` decimal_value reads: the leading blanks and
// the longest whole number after them; 0 when there is no number (or it is
// longer than `longest_number`).
std::size_t decimal_length(std::string_view word);

// Recognises a decimal number one character at a time: optional sign, digits
// with an optional point (at least one digit in all), then an optional
// exponent letter, optional sign and digits. It remembers the longest prefix
// fed so far that is a whole number, so a reader can give back what came
// after it ("1e" is the number 1 followed by an unused "e").
class DecimalScanner {
 public:
  // `d_exponent`: whether D and d introduce an exponent as E and e do.
  explicit DecimalScanner(bool d_exponent) : d_exponent_(d_exponent) {}

  // Takes `c` if it continues the number; returns false (and takes nothing)
  // when it cannot.
  bool feed(char c);

  // Length of the longest complete number fed so far; 0 when there is none.
  std::size_t complete_length() const { return complete_length_; }

  // The complete number rounded to single precision; 0.0 when there is none.
  float value() const;

  // True once a character that would continue the number (an exponent
  // letter hoped for included) was refused because `longest_number`
  // characters had been taken: what was fed is then no number at all.
  bool too_long() const { return too_long_; }

 private:
  // Where the characters fed so far have got to; `none` is no stage at all,
  // the answer to a character that cannot follow.
  enum class Stage {
    start,
    sign,
    whole,
    point,
    fraction,
    exponent_mark,
    exponent_sign,
    exponent,
    none
  };
  bool d_exponent_;
  Stage stage_ = Stage::start;
  std::string text_;  // what was fed, with the exponent letter as 'e'
  std::size_t complete_length_ = 0;
  bool too_long_ = false;
};

}  // namespace zorvik::numbers
