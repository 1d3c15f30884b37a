// How many characters of a word the readings take, checked against the
// readings themselves: the part taken gives the same value as the word.

#include <gtest/gtest.h>

#include <cmath>

#include "numbers/conversions.h"

namespace zorvik::numbers {
namespace {

TEST(ConversionLength, CountsTheBlanksSignAndNumberAndNothingAfter) {
  const struct {
    const char* word;
    std::size_t integer;  // characters read_integer takes
    std::size_t decimal;  // characters read_decimal takes
  } cases[] = {
      {"14111", 5, 5},
      {"14111,510", 5, 5},
      {"14111.510", 5, 9},
      {"14111.510x", 5, 9},
      {"  12", 4, 4},
      {"\t5;", 2, 2},
      {"-7050", 5, 5},
      {"+3.5", 2, 4},
      {"2x", 1, 1},
      {"x", 0, 0},
      {"", 0, 0},
      {"  ", 0, 0},
      {"-", 0, 0},
      {"+-1", 0, 0},
      {"- 1", 0, 0},
      {".5", 0, 2},
      {"1e", 1, 1},
      {"1e9", 1, 3},
      {"1.5D3", 1, 5},
      {"1e+-2", 1, 1},
      {"007", 3, 3},
      {"70000", 5, 5},
      {"12.3.4", 2, 4},
      {"abc", 0, 0},
      {"100000000000000000000", 21, 21},
  };
  for (const auto& c : cases) {
    const std::string_view word = c.word;
    const IntegerReading integer = read_integer(word);
    const DecimalReading decimal = read_decimal(word);
    EXPECT_EQ(integer.used, c.integer) << "word '" << c.word << "'";
    EXPECT_EQ(decimal.used, c.decimal) << "word '" << c.word << "'";
    EXPECT_EQ(integer.number, c.integer != 0) << c.word;
    EXPECT_EQ(decimal.number, c.decimal != 0) << c.word;
    // What is left out does not change the value.
    EXPECT_EQ(read_integer(word.substr(0, c.integer)).value, integer.value) << c.word;
    const float whole = decimal.value;
    const float part = read_decimal(word.substr(0, c.decimal)).value;
    EXPECT_TRUE(part == whole || (std::isnan(part) && std::isnan(whole))) << c.word;
  }
}

}  // namespace
}  // namespace zorvik::numbers
