// How many characters of a word the conversions read, checked against the
// conversions themselves: the part read gives the same value as the word.

#include <gtest/gtest.h>

#include <cmath>

#include "numbers/conversions.h"

namespace zorvik::numbers {
namespace {

TEST(ConversionLength, CountsTheBlanksSignAndNumberAndNothingAfter) {
  const struct {
    const char* word;
    std::size_t integer;  // characters integer_value reads
    std::size_t decimal;  // characters decimal_value reads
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
    EXPECT_EQ(integer_length(word), c.integer) << "word '" << c.word << "'";
    EXPECT_EQ(decimal_length(word), c.decimal) << "word '" << c.word << "'";
    // What is left out does not change the value.
    EXPECT_EQ(integer_value(word.substr(0, c.integer)), integer_value(word)) << c.word;
    const float whole = decimal_value(word);
    const float part = decimal_value(word.substr(0, c.decimal));
    EXPECT_TRUE(part == whole || (std::isnan(part) && std::isnan(whole))) << c.word;
  }
}

}  // namespace
}  // namespace zorvik::numbers
