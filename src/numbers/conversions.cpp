#include "numbers/conversions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "numbers/characters.h"

namespace zorvik::numbers {

namespace {

// Far beyond any exponent a float can use, and far below what an int64
// holds when two of them are added.
constexpr std::int64_t exponent_saturation = std::int64_t{1} << 50;

std::string_view skip_blanks(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size() && is_blank(word[i])) ++i;
  return word.substr(i);
}

void keep_first(std::string& first, char c) {
  if (first.size() < shown_length) first.push_back(c);
}

std::int64_t saturating_step(std::int64_t value, int digit) {
  return value >= exponent_saturation ? exponent_saturation : value * 10 + digit;
}

}  // namespace

std::int16_t low_16_bits(std::int64_t value) {
  // Modulo 2^16 in unsigned arithmetic, then the two's complement reading.
  const auto bits = static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu);
  return static_cast<std::int16_t>(bits >= 0x8000u ? static_cast<int>(bits) - 0x10000
                                                   : static_cast<int>(bits));
}

std::string shown_number(std::string_view first, std::uint64_t length) {
  if (length <= shown_length) return std::string(first.substr(0, length));
  return std::string(first.substr(0, shown_length)) + "... (" + std::to_string(length) +
         " characters)";
}

bool IntegerScanner::feed(char c) {
  if (c == '+' || c == '-') {
    if (length_ != 0) return false;
    negative_ = c == '-';
  } else if (is_digit(c)) {
    const int digit = c - '0';
    // At most saturation * 10 + 9 before it is clamped: no overflow.
    magnitude_ = std::min(saturation, magnitude_ * 10 + digit);
    // Modulo 2^16: any number of digits, no overflow.
    low_ = (low_ * 10u + static_cast<std::uint32_t>(digit)) & 0xFFFFu;
    any_digit_ = true;
  } else {
    return false;
  }
  keep_first(first_, c);
  ++length_;
  return true;
}

std::int16_t IntegerScanner::low_16_bits() const {
  return numbers::low_16_bits(negative_ ? -static_cast<std::int64_t>(low_) : low_);
}

IntegerReading read_integer(std::string_view word) {
  const std::size_t blanks = word.size() - skip_blanks(word).size();
  IntegerScanner scanner;
  std::size_t used = blanks;
  for (; used < word.size() && scanner.feed(word[used]); ++used) {
  }
  if (!scanner.complete()) return {false, 0, {}, 0};
  return {true, scanner.value(), scanner.text(), used};
}

namespace {

// The decimal number at the start of `word`, after its blanks, fed to
// `scanner`; returns how many characters it takes, blanks included (0 when
// no number starts there).
std::size_t scan_decimal(std::string_view word, DecimalScanner& scanner) {
  const std::size_t blanks = word.size() - skip_blanks(word).size();
  for (const char c : word.substr(blanks)) {
    if (!scanner.feed(c)) break;
  }
  if (scanner.complete_length() == 0) return 0;
  return blanks + static_cast<std::size_t>(scanner.complete_length());
}

}  // namespace

DecimalReading read_decimal(std::string_view word) {
  DecimalScanner scanner(/*d_exponent=*/true);
  const std::size_t used = scan_decimal(word, scanner);
  if (used == 0) return {false, 0.0f, 0};
  return {true, scanner.value(), used};
}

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

  if (kind == sign) {
    (next == Stage::sign ? negative_ : exponent_negative_) = c == '-';
  } else if (kind == digit) {
    if (next == Stage::exponent) {
      exponent_ = saturating_step(exponent_, c - '0');
    } else {
      take_digit(c - '0', next == Stage::fraction);
    }
  }
  stage_ = next;
  keep_first(first_, c);
  ++fed_;
  if (next == Stage::whole || next == Stage::fraction || next == Stage::exponent) {
    complete_length_ = fed_;
  }
  return true;
}

void DecimalScanner::take_digit(int digit, bool in_fraction) {
  const bool significant = !digits_.empty() || digit != 0;
  if (!significant) {
    // A leading zero of the whole part adds nothing; one after the point
    // moves the first significant digit down.
    if (in_fraction && scale_ > -exponent_saturation) --scale_;
    return;
  }
  if (!in_fraction && scale_ < exponent_saturation) ++scale_;
  if (digits_.size() < kept_digits) {
    digits_.push_back(static_cast<char>('0' + digit));
  } else if (digit != 0) {
    dropped_ = true;
  }
}

float DecimalScanner::value() const {
  if (complete_length_ == 0) return 0.0f;
  // Beyond this power of ten every kept number is infinite or zero in
  // single precision; short of it strtof reads the exponent exactly.
  constexpr std::int64_t far = 100000;
  std::int64_t power = scale_ + (exponent_negative_ ? -exponent_ : exponent_);
  power = power > far ? far : power < -far ? -far : power;
  // The short numbers a run is given (14111.510) need no text: a whole
  // number of at most 2^24 and a power of ten of at most 10^10 are both
  // exact in single precision, and their product or quotient rounded in
  // double precision, then to single, is the correctly rounded one strtof
  // gives (53 bits are at least twice 24 and two more, so the second
  // rounding never moves a result: S. A. Figueroa, "When is double rounding
  // innocuous?", 1995). It spares a run the C library's general conversion,
  // and the pages of it that a run would have to load.
  if (!dropped_ && digits_.size() <= 9) {
    std::uint32_t whole = 0;
    for (const char digit : digits_) whole = whole * 10 + static_cast<std::uint32_t>(digit - '0');
    std::int64_t ten_power = power - static_cast<std::int64_t>(digits_.size());
    while (whole != 0 && whole % 10 == 0) {
      whole /= 10;
      ++ten_power;
    }
    constexpr double exact_tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    if (whole <= (std::uint32_t{1} << 24) && ten_power >= -10 && ten_power <= 10) {
      const double magnitude = ten_power >= 0 ? static_cast<double>(whole) * exact_tens[ten_power]
                                              : static_cast<double>(whole) / exact_tens[-ten_power];
      const float result = static_cast<float>(magnitude);
      return negative_ ? -result : result;
    }
  }
  // strtof rounds the decimal text directly to single precision. The text is
  // plain ASCII in the form built here, and the program never changes the C
  // locale, so the point is always '.'. A digit dropped after the kept ones
  // stands as a final 1: it lies on the same side of every halfway point.
  // Out-of-range values give infinity or zero, which callers check for.
  std::string number = negative_ ? "-0." : "0.";
  number += digits_.empty() ? "0" : digits_;
  if (dropped_) number += '1';
  number += "e" + std::to_string(power);
  const int saved_errno = errno;
  const float result = std::strtof(number.c_str(), nullptr);
  errno = saved_errno;
  return result;
}

}  // namespace zorvik::numbers
