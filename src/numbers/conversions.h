#pragma once
// Conversions of command-line words to numbers, and the scanners that the
// console's reader shares with them. A number of any length is read whole in
// bounded memory: leading zeros add nothing, digits beyond what single
// precision can tell apart are summed up in one flag, and a magnitude far
// beyond any field only has to stay far beyond it. Words are never
// rejected: anything that does not start with a number converts to zero.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::numbers {

// The low 16 bits of `value` as a signed number, the way a 16-bit machine
// stores an integer that has outgrown it (70000 gives 4464).
std::int16_t low_16_bits(std::int64_t value);

// Whether a signed 16-bit integer holds `value` (-32768 to 32767).
inline bool fits_16_bits(std::int64_t value) { return value >= -32768 && value <= 32767; }

// How a number is shown in a message: as typed when it has at most
// `shown_length` characters, else its first `shown_length` characters, "..."
// and the count: 300 ones are forty ones and "... (300 characters)".
// `first` holds at least the first min(length, shown_length) characters.
inline constexpr std::size_t shown_length = 40;
std::string shown_number(std::string_view first, std::uint64_t length);

// Recognises a whole number one character at a time: optional sign, then
// decimal digits. Its value saturates at `saturation` in magnitude, far
// beyond 16 bits; its low 16 bits are kept exactly, however long it grows.
class IntegerScanner {
 public:
  static constexpr std::int64_t saturation = std::int64_t{1} << 40;

  // Takes `c` if it continues the number; returns false (and takes nothing)
  // when it cannot.
  bool feed(char c);

  // Characters fed (the sign included), and whether a digit came.
  std::uint64_t length() const { return length_; }
  bool complete() const { return any_digit_; }

  std::int64_t value() const { return negative_ ? -magnitude_ : magnitude_; }
  std::int16_t low_16_bits() const;
  // The number as typed, shortened as shown_number does.
  std::string text() const { return shown_number(first_, length_); }

 private:
  bool negative_ = false;
  bool any_digit_ = false;
  std::int64_t magnitude_ = 0;
  std::uint32_t low_ = 0;
  std::uint64_t length_ = 0;
  std::string first_;  // at most shown_length characters
};

// A word read as an integer: leading blanks, optional sign, decimal digits
// up to the first other character. Whether a number starts it (no digits
// gives 0), its value (saturating far beyond 16 bits, as IntegerScanner's),
// the number as typed (shortened for messages) and how many characters of
// the word it took, leading blanks included (0 when no number starts it).
struct IntegerReading {
  bool number;
  std::int64_t value;
  std::string text;
  std::size_t used;
};
IntegerReading read_integer(std::string_view word);

// A word read as a decimal number: leading blanks, optional sign, digits,
// optional point and digits, optional exponent introduced by E or D in
// either case, the longest whole number there is. Whether a number starts
// it, its value, rounded from the decimal text straight to single precision
// (to nearest, ties to even) however long it is (0.0 when no number starts
// it), and how many characters of the word it took, leading blanks included
// (0 when none).
struct DecimalReading {
  bool number;
  float value;
  std::size_t used;
};
DecimalReading read_decimal(std::string_view word);

// Recognises a decimal number one character at a time: optional sign, digits
// with an optional point (at least one digit in all), then an optional
// exponent letter, optional sign and digits. It remembers the longest prefix
// fed so far that is a whole number, so a reader can give back what came
// after it ("1e" is the number 1 followed by an unused "e"). It holds at
// most `kept_digits` significant digits, however long the number: enough
// for every value to round to single precision as the whole text would.
class DecimalScanner {
 public:
  // Any decimal text whose digits go beyond this many significant ones
  // rounds to single precision as its first kept_digits digits followed by
  // a 1 do (a halfway point between two floats has fewer than 120).
  static constexpr std::size_t kept_digits = 160;

  // `d_exponent`: whether D and d introduce an exponent as E and e do.
  explicit DecimalScanner(bool d_exponent) : d_exponent_(d_exponent) {}

  // Takes `c` if it continues the number; returns false (and takes nothing)
  // when it cannot.
  bool feed(char c);

  // Length of the longest complete number fed so far; 0 when there is none.
  std::uint64_t complete_length() const { return complete_length_; }

  // The complete number rounded to single precision; 0.0 when there is none.
  float value() const;

  // The complete number as typed, shortened as shown_number does.
  std::string text() const { return shown_number(first_, complete_length_); }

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
  void take_digit(int digit, bool in_fraction);

  bool d_exponent_;
  Stage stage_ = Stage::start;
  bool negative_ = false;
  std::string digits_;    // the significant digits, at most kept_digits
  bool dropped_ = false;  // a digit other than 0 came after the kept ones
  // The value is 0.<digits> times ten to the power scale_ + exponent_.
  std::int64_t scale_ = 0;
  std::int64_t exponent_ = 0;
  bool exponent_negative_ = false;
  std::uint64_t fed_ = 0;
  std::uint64_t complete_length_ = 0;
  std::string first_;  // the first shown_length characters fed
};

}  // namespace zorvik::numbers
