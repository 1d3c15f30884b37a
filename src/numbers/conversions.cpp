#include "numbers/conversions.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "numbers/characters.h"

namespace zorvik::numbers {

namespace {

std::string_view skip_blanks(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size() && is_blank(word[i])) ++i;
  return word.substr(i);
}

}  // namespace

std::int16_t low_16_bits(std::int64_t value) {
  // Modulo 2^16 in unsigned arithmetic, then the two's complement reading.
  const auto bits = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu);
  return static_cast<std::int16_t>(bits >= 0x8000u ? static_cast<int>(bits) - 0x10000
                                                   : static_cast<int>(bits));
}

std::int16_t integer_value(std::string_view word) {
  word = skip_blanks(word);
  bool negative = false;
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
    negative = word[i] == '-';
    ++i;
  }
  // Accumulate modulo 2^16: any number of digits, no overflow.
  std::uint32_t value = 0;
  for (; i < word.size() && is_digit(word[i]); ++i) {
    value = (value * 10u + static_cast<std::uint32_t>(word[i] - '0')) & 0xFFFFu;
  }
  const std::int64_t signed_value = negative ? -static_cast<std::int64_t>(value) : value;
  return low_16_bits(signed_value);
}

DecimalReading read_decimal(std::string_view word) {
  const std::size_t blanks = word.size() - skip_blanks(word).size();
  DecimalScanner scanner(/*d_exponent=*/true);
  for (const char c : word.substr(blanks)) {
    if (!scanner.feed(c)) break;
  }
  if (scanner.too_long() || scanner.complete_length() == 0) return {false, 0.0f, 0};
  return {true, scanner.value(), blanks + scanner.complete_length()};
}

float decimal_value(std::string_view word) { return read_decimal(word).value; }

std::size_t integer_length(std::string_view word) {
  const std::size_t blanks = word.size() - skip_blanks(word).size();
  std::size_t i = blanks;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  const std::size_t digits_start = i;
  while (i < word.size() && is_digit(word[i])) ++i;
  return i == digits_start ? 0 : i;
}

std::size_t decimal_length(std::string_view word) { return read_decimal(word).used; }

bool DecimalScanner::feed(char c) {
  // The kinds of character a number is made of, as columns of the table.
  enum Kind { sign, digit, point, exponent_letter, kinds };
  Kind kind;
  if (c == '+' || c == '-') {
    kind = sign;
  } else if (is_digit(c)) {
    kind = digit;
  } else if (c == '.') {
    kind = point;
  } else if (c == 'e' || c == 'E' || (d_exponent_ && (c == 'd' || c == 'D'))) {
    kind = exponent_letter;
  } else {
    return false;
  }

  // The stage each stage goes to on each kind of character (rows in the
  // order of Stage; `stage_` is never `none`). A point with no digit before
  // it needs a digit after it; an exponent needs a digit.
  using S = Stage;
  // clang-format off
  static constexpr Stage next_stage[][kinds] = {
      //                   sign              digit        point        exponent letter
      /* start */         {S::sign,          S::whole,    S::point,    S::none},
      /* sign */          {S::none,          S::whole,    S::point,    S::none},
      /* whole */         {S::none,          S::whole,    S::fraction, S::exponent_mark},
      /* point */         {S::none,          S::fraction, S::none,     S::none},
      /* fraction */      {S::none,          S::fraction, S::none,     S::exponent_mark},
      /* exponent_mark */ {S::exponent_sign, S::exponent, S::none,     S::none},
      /* exponent_sign */ {S::none,          S::exponent, S::none,     S::none},
      /* exponent */      {S::none,          S::exponent, S::none,     S::none},
  };
  // clang-format on
  static_assert(std::size(next_stage) == static_cast<std::size_t>(Stage::none));
  const Stage next = next_stage[static_cast<int>(stage_)][kind];
  if (next == Stage::none) return false;
  // A number that outgrows any frequency stops here and is no number.
  if (text_.size() == longest_number) {
    too_long_ = true;
    return false;
  }

  stage_ = next;
  text_.push_back(kind == exponent_letter ? 'e' : c);
  if (next == Stage::whole || next == Stage::fraction || next == Stage::exponent) {
    complete_length_ = text_.size();
  }
  return true;
}

float DecimalScanner::value() const {
  if (complete_length_ == 0) return 0.0f;
  // strtof rounds the decimal text directly to single precision. The text is
  // plain ASCII in the form checked above, and the program never changes the
  // C locale, so the point is always '.'. Out-of-range values give infinity
  // or zero, which callers check for.
  const std::string number = text_.substr(0, complete_length_);
  const int saved_errno = errno;
  const float result = std::strtof(number.c_str(), nullptr);
  errno = saved_errno;
  return result;
}

}  // namespace zorvik::numbers
