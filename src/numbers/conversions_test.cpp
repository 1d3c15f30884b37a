/*
 * Checks the conversions of words to integers and floats, and the two character scanners beside
 * them, against expected results. Most tests walk a table of words, handing each to a one-call
 * reader or feeding it to a fresh scanner; one compares floats bit by bit with strtof over
 * generated words. No test leaves state behind for another, so they can run in any order.
 */
#include "numbers/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zorvik::numbers {
namespace {

// The expected values are written out by hand; strtol itself is not called. Values past 16 bits
// come back whole here: 70000 stays 70000 and is not wrapped to 4464. A second sign or a blank
// after the sign leaves no number, hence 0.
TEST(IntegerReading, ConvertsLikeTheCLibrarysStrtol) {
  const struct {
    const char* word;
    std::int64_t expected;
  } cases[] = {
      {"1", 1},
      {"36", 36},
      {"-3", -3},
      {"+7", 7},
      {"  12", 12},
      {"\t5", 5},
      {"14111.510", 14111},
      {"2x", 2},
      {"x", 0},
      {"", 0},
      {"-", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"007", 7},
      {"32767", 32767},
      {"32768", 32768},
      {"70000", 70000},
      {"-70000", -70000},
      {"65536", 65536},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_integer(c.word).value, c.expected) << "word '" << c.word << "'";
  }
}

// Since 10^16 is a multiple of 2^16, a digit with sixteen or more digits after it adds nothing to
// the low bits. So 5000 nines, 10^5000 - 1, leave 65535, and the minus sign turns that into
// -65535, whose low 16 bits read as 1.
TEST(IntegerScanner, KeepsTheLowSixteenBitsHoweverLongTheNumber) {
  const struct {
    std::string number;
    std::int16_t low;
  } cases[] = {
      {"32768", -32768},
      {"-70000", -4464},
      {"65536", 0},
      // 10^20 mod 2^16 is 0.
      {"100000000000000000000", 0},
      {"1000000000000000000000003", 3},
      {"-" + std::string(5000, '9'), low_16_bits(-((std::int64_t{1} << 16) - 1))},
  };
  for (const auto& c : cases) {
    IntegerScanner scanner;
    // A refused character is not taken, so going on after one would check the low bits of a
    // different number; the assertion ends the test instead.
    for (const char ch : c.number) ASSERT_TRUE(scanner.feed(ch)) << c.number.substr(0, 40);
    EXPECT_EQ(scanner.low_16_bits(), c.low) << c.number.substr(0, 40);
  }
}

TEST(DecimalValue, ConvertsSignsFractionsAndBothExponentLetters) {
  const struct {
    const char* word;
    float expected;
  } cases[] = {
      {"14111.510", 14111.51f},
      {"7050", 7050.0f},
      {"-7050", -7050.0f},
      {"+3.5", 3.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"  2.25", 2.25f},
      {"1.4111510E4", 14111.51f},
      {"1.4111510e4", 14111.51f},
      {"1.4111510D4", 14111.51f},
      {"1.4111510d4", 14111.51f},
      {"14111510D-3", 14111.51f},
      {"7e", 7.0f},
      {"7e+", 7.0f},
      {"7D-x", 7.0f},
      {"12abc", 12.0f},
      {"abc", 0.0f},
      {"", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"-.", 0.0f},
      {"e5", 0.0f},
      {"1.2.3", 1.2f},
  };
  for (const auto& c : cases) {
    // Exact equality is meant, with no tolerance: the word and the float literal must round to the
    // same float.
    EXPECT_EQ(read_decimal(c.word).value, c.expected) << "word '" << c.word << "'";
  }
}

TEST(DecimalValue, RoundsTheDecimalTextStraightToSinglePrecision) {
  // 1.00000005960464477539062500000001 is just above the midpoint between 1
  // and the next float up; rounding through a double first lands exactly on
  // the midpoint and then ties to even, giving 1.0.
  EXPECT_EQ(read_decimal("1.00000005960464477539062500000001").value, std::nextafter(1.0f, 2.0f));
  // The midpoint itself ties to even.
  EXPECT_EQ(read_decimal("1.000000059604644775390625").value, 1.0f);
  // -0.0 compares equal to 0.0, so the sign has to be looked at by itself.
  EXPECT_TRUE(std::signbit(read_decimal("-0").value));
  // The largest float is about 3.4e38, so 1e39 overflows to infinity; 1D-99 lies far below the
  // smallest one and gives zero.
  EXPECT_EQ(read_decimal("1e39").value, std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_decimal("1D-99").value, 0.0f);
}

// Words of up to nine digits with a point anywhere in them and an exponent
// (the short numbers a run is given, read without the C library's general
// conversion, and those just past that reach), each read to the very float
// strtof gives the same word, sign of zero included.
TEST(DecimalValue, ShortNumbersRoundAsTheCLibraryDoes) {
  std::vector<std::string> words = {"14111.510", "16777216", "16777217",  "16777215e1",
                                    "1e10",      "1e11",     "1e-10",     "1e-11",
                                    "-0.0",      "0e99",     "999999999", "1.6777217e7",
                                    "28500.000", "0.1",      "3.4e-5",    "-7.0000001"};
  std::uint64_t state = 88172645463325252u;  // xorshift64, fixed: the same words every run
  // The state must never be 0, since shifts and exclusive ors would keep it there; from any other
  // start it does not reach 0.
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string digits = std::to_string(next() % 1000000000u);
    // The point may land before the first digit or after the last, so forms such as ".5" and "5."
    // come up too.
    digits.insert(next() % (digits.size() + 1), ".");
    // Exponents run from -13 to 13, past both 1e10 and 1e-10.
    const int exponent = static_cast<int>(next() % 27) - 13;
    words.push_back((next() % 2 ? "-" : "") + digits + "e" + std::to_string(exponent));
  }
  // And the quotients nearest a midpoint between two floats, where a
  // conversion that rounds twice or inexactly would go the wrong way.
  for (int i = 0; i < 200000; ++i) {
    const int tens = 1 + static_cast<int>(next() % 10);
    // Limits the random part so that, scaled by ten to the power `tens`, it adds at most about
    // 2^24 to the whole number written below.
    const double top = 16777216.0 / std::pow(10.0, tens);
    const float below = static_cast<float>(1.0 + static_cast<double>(next() % 1000000) / 1e6 * top);
    // Exact in a double: halfway between neighbouring floats takes one bit more than a float's 24,
    // well within 53.
    const double midpoint =
        (static_cast<double>(below) + static_cast<double>(std::nextafter(below, 1e30f))) / 2;
    // The nearest decimal with `tens` places. For `below` 1 and `tens` 10 the midpoint
    // 1.0000000596046... becomes 10000000596, written "10000000596e-10", just under the midpoint,
    // so it must round down to 1.
    const long long whole =
        std::llround(static_cast<long double>(midpoint) * std::pow(10.0L, tens));
    words.push_back(std::to_string(whole) + "e-" + std::to_string(tens));
  }
  for (const std::string& word : words) {
    const float expected = std::strtof(word.c_str(), nullptr);
    const float got = read_decimal(word).value;
    // Comparing bytes tells -0.0 from 0.0, which == would not. The first mismatch ends the test,
    // so a broken conversion does not report many thousands of words.
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << "word '" << word << "': " << got << ", strtof " << expected;
  }
}

// The zeros run far past `kept_digits`, so the final 1 after the midpoint can act only through the
// flag for dropped digits. In "0.", 5000 zeros and "7050e5004", the exponent undoes the 5004
// places exactly. Exponents of 5000 nines fit no integer type, yet must still end in infinity or
// zero.
TEST(DecimalValue, ReadsANumberOfAnyLengthWhole) {
  const std::string zeros(5000, '0');
  const struct {
    std::string word;
    float expected;
  } cases[] = {
      {zeros + "7050", 7050.0f},
      {"0." + zeros + "7050e5004", 7050.0f},
      {"7050" + zeros + "D-5000", 7050.0f},
      {"1.000000059604644775390625" + zeros + "1", std::nextafter(1.0f, 2.0f)},
      {"1.000000059604644775390625" + zeros, 1.0f},
      {"-1" + zeros, -std::numeric_limits<float>::infinity()},
      {"1e" + std::string(5000, '9'), std::numeric_limits<float>::infinity()},
      {"1e-" + std::string(5000, '9'), 0.0f},
      {"." + zeros, 0.0f},
  };
  for (const auto& c : cases) {
    const DecimalReading reading = read_decimal(c.word);
    EXPECT_TRUE(reading.number) << c.word.size();
    EXPECT_EQ(reading.value, c.expected) << c.word.substr(0, 40);
    // The whole word must be used up: a reader that gave up partway through the zeros could still
    // return the right value.
    EXPECT_EQ(reading.used, c.word.size()) << c.word.substr(0, 40);
  }
}

// `used` counts leading blanks but `text` leaves them out: " -32769x" takes 7 characters and shows
// "-32769". The saturation point is 2^40, about 1.1e12, which 2 followed by 13 zeros exceeds.
TEST(IntegerReading, ReadsANumberOfAnyLengthWholeAndShowsItShortened) {
  const std::string zeros(5000, '0');
  const struct {
    std::string word;
    std::int64_t value;
    std::string text;
    std::size_t used;
  } cases[] = {
      {"65539", 65539, "65539", 5},
      {" -32769x", -32769, "-32769", 7},
      {zeros + "3", 3, zeros.substr(0, 40) + "... (5001 characters)", 5001},
      {std::string(30, '9'), IntegerScanner::saturation, std::string(30, '9'), 30},
      // Clamped as soon as it passes the saturation point, not a digit later.
      {"2" + std::string(13, '0'), IntegerScanner::saturation, "2" + std::string(13, '0'), 14},
      {"x1", 0, "", 0},
      {"-", 0, "", 0},
  };
  for (const auto& c : cases) {
    const IntegerReading reading = read_integer(c.word);
    // A word that no number starts uses 0 characters, even when it begins with a sign.
    EXPECT_EQ(reading.number, c.used != 0) << c.word.substr(0, 40);
    EXPECT_EQ(reading.value, c.value) << c.word.substr(0, 40);
    EXPECT_EQ(reading.text, c.text) << c.word.substr(0, 40);
    EXPECT_EQ(reading.used, c.used) << c.word.substr(0, 40);
  }
  EXPECT_TRUE(fits_16_bits(32767));
  EXPECT_TRUE(fits_16_bits(-32768));
  EXPECT_FALSE(fits_16_bits(32768));
  EXPECT_FALSE(fits_16_bits(-32769));
}

// `taken` can exceed `complete`: "-.5E+" is accepted through all 5 characters, but the number ends
// after "-.5", and a reader has to give the other 2 back.
TEST(DecimalScanner, TakesWhatContinuesTheNumberAndRemembersTheLongestWhole) {
  const struct {
    const char* text;
    bool d_exponent;
    std::size_t taken;     // characters fed before the first refused one
    std::size_t complete;  // the longest prefix that is a whole number
  } cases[] = {
      {"+12.5e-3x", false, 8, 8}, {"-.5E+", false, 5, 3},  {"1e", false, 2, 1},
      {"1.5D3", false, 3, 3},     {"1.5D3", true, 5, 5},   {"1.5d", true, 4, 3},
      {".", false, 1, 0},         {"..", false, 1, 0},     {"+-1", false, 1, 0},
      {"e5", true, 0, 0},         {"12.3.4", false, 4, 4}, {"5.", false, 2, 2},
      {"1e+-2", false, 3, 1},     {"1e2e3", false, 3, 3},  {"1e2.5", false, 3, 3},
      {"", false, 0, 0},          {"7 8", false, 1, 1},    {"00.0e00", false, 7, 7},
  };
  for (const auto& c : cases) {
    DecimalScanner scanner(c.d_exponent);
    std::size_t taken = 0;
    // The end of the text is tested before feeding, so the terminating zero never reaches the
    // scanner, and a refused character is not counted.
    for (const char* p = c.text; *p != '\0' && scanner.feed(*p); ++p) ++taken;
    EXPECT_EQ(taken, c.taken) << c.text;
    EXPECT_EQ(scanner.complete_length(), c.complete) << c.text;
  }
}

TEST(LowSixteenBits, WrapsLikeASixteenBitRegister) {
  EXPECT_EQ(low_16_bits(70000), 4464);
  EXPECT_EQ(low_16_bits(-1), -1);
  EXPECT_EQ(low_16_bits(65535), -1);
  EXPECT_EQ(low_16_bits(32768), -32768);
  // -32769 + 65536 is 32767: one below the lowest value comes round to the highest.
  EXPECT_EQ(low_16_bits(-32769), 32767);
}

}  // namespace
}  // namespace zorvik::numbers
