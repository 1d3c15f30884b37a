#include "numbers/characters.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::numbers {
namespace {

TEST(Characters, BlanksAndDigitsAreTheAsciiOnesOnly) {
  const std::string blanks = " \t\n\r\v\f";
  const std::string digits = "0123456789";
  for (int c = -1; c <= 255; ++c) {
    const bool blank = c >= 0 && blanks.find(static_cast<char>(c)) != std::string::npos;
    const bool digit = c >= 0 && digits.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(is_blank(c), blank) << c;
    EXPECT_EQ(is_digit(c), digit) << c;
  }
  // A byte above 127 in a plain (signed) char is negative: still neither.
  EXPECT_FALSE(is_blank(static_cast<char>(0xA0)));
  EXPECT_FALSE(is_digit(static_cast<char>(0xB9)));
}

}  // namespace
}  // namespace zorvik::numbers
