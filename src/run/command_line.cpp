#include "run/command_line.h"

#include <cerrno>
#include <cstdlib>

namespace zorvik::run {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

float decimal_value(std::string_view word) {
  word = skip_blanks(word);
  DecimalScanner scanner(/*d_exponent=*/true);
  for (char c : word) {
    if (!scanner.feed(c)) break;
  }
  return scanner.value();
}

bool DecimalScanner::feed(char c) {
  const bool sign = c == '+' || c == '-';
  const bool digit = is_digit(c);
  const bool exponent_letter = c == 'e' || c == 'E' || (d_exponent_ && (c == 'd' || c == 'D'));
  Stage next;
  switch (stage_) {
    case Stage::start:
      if (sign) {
        next = Stage::sign;
        break;
      }
      [[fallthrough]];
    case Stage::sign:
      if (digit) {
        next = Stage::whole;
        break;
      }
      if (c == '.') {
        next = Stage::point;
        break;
      }
      return false;
    case Stage::whole:
      if (digit) {
        next = Stage::whole;
        break;
      }
      if (c == '.') {
        next = Stage::fraction;
        break;
      }
      if (exponent_letter) {
        next = Stage::exponent_mark;
        break;
      }
      return false;
    case Stage::point:  // a point with no digit before it needs one after it
      if (digit) {
        next = Stage::fraction;
        break;
      }
      return false;
    case Stage::fraction:
      if (digit) {
        next = Stage::fraction;
        break;
      }
      if (exponent_letter) {
        next = Stage::exponent_mark;
        break;
      }
      return false;
    case Stage::exponent_mark:
      if (sign) {
        next = Stage::exponent_sign;
        break;
      }
      [[fallthrough]];
    case Stage::exponent_sign:
    case Stage::exponent:
      if (digit) {
        next = Stage::exponent;
        break;
      }
      return false;
    default:
      return false;
  }
  stage_ = next;
  text_.push_back(exponent_letter ? 'e' : c);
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

}  // namespace zorvik::run
