/*
 * Checks digits_value, which turns text made of digits alone into a number within a range, or into
 * nothing. The table keeps the range at 0 to 32767 and varies the text and the leading-zero rule;
 * the direct calls after it probe both ends of a range starting at 1.
 */
#include "numbers/digits.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::numbers {
namespace {

TEST(DigitsValue, DigitsAloneWithinTheRange) {
  const std::string zeros(300, '0');
  const struct {
    std::string text;
    LeadingZeros zeros;
    std::optional<long> value;
  } cases[] = {
      {"0", LeadingZeros::refused, 0},
      {"1", LeadingZeros::refused, 1},
      {"32767", LeadingZeros::refused, 32767},
      {"32768", LeadingZeros::refused, std::nullopt},
      {"99999999999999999999999", LeadingZeros::refused, std::nullopt},
      {"007", LeadingZeros::refused, std::nullopt},
      {"007", LeadingZeros::allowed, 7},
      {zeros + "1", LeadingZeros::allowed, 1},
      {"00", LeadingZeros::refused, std::nullopt},
      {"00", LeadingZeros::allowed, 0},
      {"", LeadingZeros::allowed, std::nullopt},
      {"+1", LeadingZeros::allowed, std::nullopt},
      {"-1", LeadingZeros::allowed, std::nullopt},
      {"-0", LeadingZeros::allowed, std::nullopt},
      {" 1", LeadingZeros::allowed, std::nullopt},
      {"1 ", LeadingZeros::allowed, std::nullopt},
      {"1x", LeadingZeros::allowed, std::nullopt},
      {"0x1", LeadingZeros::allowed, std::nullopt},
      {std::string("1\0", 2), LeadingZeros::allowed, std::nullopt},
  };
  for (const auto& c : cases) {
    // The 23 nines overflow the parse itself, while 32768 parses and then fails the range; both
    // must give nothing.
    EXPECT_EQ(digits_value(c.text, 0, 32767, c.zeros), c.value) << c.text.substr(0, 40);
  }
  // The range's ends are in it.
  EXPECT_EQ(digits_value("1", 1, 65535), 1);
  EXPECT_EQ(digits_value("65535", 1, 65535), 65535);
  // A lone 0 passes the leading-zero rule, so it is the lower end that refuses it.
  EXPECT_EQ(digits_value("0", 1, 65535), std::nullopt);
  EXPECT_EQ(digits_value("65536", 1, 65535), std::nullopt);
}

}  // namespace
}  // namespace zorvik::numbers
