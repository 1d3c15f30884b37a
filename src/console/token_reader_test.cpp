/*
 * Runs TokenReader over scripted input and checks both what each read returns and what it leaves
 * behind. In the table tests every case gets its own FakeTerminal and reader, makes one read, then
 * drains the reader with rest to compare the leftover text. Other tests make several reads on one
 * reader, because the position left by one read is where the next begins. The last test replays a
 * fixed mix of all the reads with different chunk sizes and demands the same log each time.
 */
#include "console/token_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/fake_terminal.h"
#include "numbers/conversions.h"

namespace zorvik::console {
namespace {

using Status = TokenReader::Status;

// Everything the reader would still give, character by character.
std::string rest(TokenReader& reader) {
  // Draining uses the reader up, so this has to be the last call made on it in a test.
  std::string left;
  // The result stays an int until it has been compared, so the end marker cannot be mistaken for a
  // character; only then is it narrowed to char.
  for (int c; (c = reader.read_char()) != Terminal::end_of_input;) left.push_back(char(c));
  return left;
}

TEST(TokenReader, IntegersWithWidthAndWhatTheyLeave) {
  const struct {
    const char* input;
    int width;
    Status status;
    // Compared for every case, so a read that finds no number must still report 0 here.
    std::int64_t value;
    const char* left;
  } cases[] = {
      {"123", 2, Status::value, 12, "3"},         {"-12", 2, Status::value, -1, "2"},
      {"+5\n", 2, Status::value, 5, "\n"},        {"2x", 0, Status::value, 2, "x"},
      {"1 5\n", 0, Status::value, 1, " 5\n"},     {"\n\n  \t 7\n", 0, Status::value, 7, "\n"},
      {"99999", 0, Status::value, 99999, ""},     {"x12", 0, Status::not_a_number, 0, "x12"},
      {"  -x", 2, Status::not_a_number, 0, "-x"},  // the sign is given back too
      {"+\n", 0, Status::not_a_number, 0, "+\n"}, {"", 0, Status::end_of_input, 0, ""},
      {" \n \n", 0, Status::end_of_input, 0, ""},
  };
  // A fresh terminal and reader for each case keep one case's leftovers out of the next.
  for (const auto& c : cases) {
    FakeTerminal terminal(c.input);
    TokenReader reader(terminal);
    const TokenReader::Integer got = reader.read_integer(c.width);
    EXPECT_EQ(got.status, c.status) << "input '" << c.input << "'";
    EXPECT_EQ(got.value, c.value) << "input '" << c.input << "'";
    EXPECT_EQ(rest(reader), c.left) << "input '" << c.input << "'";
  }
}

TEST(TokenReader, IntegersKeepTheirLowSixteenBitsAndSaturateTheirValue) {
  FakeTerminal terminal("70000 -70000 123456789012345678901234567890");
  TokenReader reader(terminal);
  // 70000 - 65536 = 4464. The negative number below gives the same remainder with its sign turned,
  // since -70000 + 65536 = -4464.
  EXPECT_EQ(reader.read_integer().low_16_bits, 4464);
  EXPECT_EQ(reader.read_integer().low_16_bits, -4464);
  const TokenReader::Integer huge = reader.read_integer();
  EXPECT_EQ(huge.status, Status::value);
  // Thirty digits do not fit in 64 bits, so only a lower bound is checked: the value must stay
  // huge and positive instead of wrapping round.
  EXPECT_GT(huge.value, 1'000'000'000'000);
}

TEST(TokenReader, DecimalsAndWhatTheyLeave) {
  const struct {
    const char* input;
    Status status;
    float value;
    // Holds the number without the blanks before it, and without an exponent mark that no digits
    // follow: "7e+x" gives "7" although "e+" has been consumed too.
    const char* text;
    const char* left;
  } cases[] = {
      {"14111.510\n", Status::value, 14111.51f, "14111.510", "\n"},
      {"-7050 1", Status::value, -7050.0f, "-7050", " 1"},
      {" \n1.4111510E4\n", Status::value, 14111.51f, "1.4111510E4", "\n"},
      {"1.5e-3x", Status::value, 0.0015f, "1.5e-3", "x"},
      {"1.5D3", Status::value, 1.5f, "1.5", "D3"},  // no D exponent at the prompt
      // An exponent mark with no exponent after it is read with the number,
      // as %f reads it; the next read starts after it.
      {"7e", Status::value, 7.0f, "7", ""},
      {"7e+x", Status::value, 7.0f, "7", "x"},
      {"1e 2\n", Status::value, 1.0f, "1", " 2\n"},
      {"1e+ 2\n", Status::value, 1.0f, "1", " 2\n"},
      {"1.5e- 3\n", Status::value, 1.5f, "1.5", " 3\n"},
      {".5;", Status::value, 0.5f, ".5", ";"},
      {"5.", Status::value, 5.0f, "5.", ""},
      {"-.x", Status::not_a_number, 0.0f, "", "-.x"},
      {"abc", Status::not_a_number, 0.0f, "", "abc"},
      {"\n\n", Status::end_of_input, 0.0f, "", ""},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal(c.input);
    TokenReader reader(terminal);
    const TokenReader::Decimal got = reader.read_decimal();
    EXPECT_EQ(got.status, c.status) << "input '" << c.input << "'";
    // Exact equality is intended: the expected literals are floats as well, so a result one
    // rounding step away fails.
    EXPECT_EQ(got.value, c.value) << "input '" << c.input << "'";
    EXPECT_EQ(got.text, c.text) << "input '" << c.input << "'";
    EXPECT_EQ(rest(reader), c.left) << "input '" << c.input << "'";
  }
}

TEST(TokenReader, ANumberOfAnyLengthIsReadWholeAndNothingOfItIsLeft) {
  // Far more digits than the shortened text shows, so the value and the count in the message must
  // come from the whole number, not from the part kept for display.
  const std::string zeros(300, '0');
  // Integers: the value as the digits give it (saturating far beyond 16
  // bits), the text shortened for messages.
  const struct {
    std::string input;
    std::int64_t value;
    // The sign counts towards both the 40 characters shown and the total: "-" with 39 zeros is
    // shown, and 1 + 300 + 5 makes 306.
    std::string text;
  } integers[] = {
      {zeros + "1\n2\n", 1, zeros.substr(0, 40) + "... (301 characters)"},
      {"-" + zeros + "70000 5", -70000, "-" + zeros.substr(0, 39) + "... (306 characters)"},
      {std::string(300, '7') + "\n", numbers::IntegerScanner::saturation,
       std::string(40, '7') + "... (300 characters)"},
  };
  for (const auto& c : integers) {
    FakeTerminal terminal(c.input);
    TokenReader reader(terminal);
    const TokenReader::Integer got = reader.read_integer();
    EXPECT_EQ(got.status, Status::value) << c.input;
    EXPECT_EQ(got.value, c.value) << c.input;
    EXPECT_EQ(got.text, c.text) << c.input;
    // No input here starts with a blank, so the first blank or line break is where the number
    // ends; it must still be unread, as in " 5" after -70000.
    EXPECT_EQ(rest(reader), c.input.substr(c.input.find_first_of(" \n"))) << c.input;
  }
  // Decimals: every digit counts towards the rounding, however far out.
  const struct {
    std::string input;
    // 300 zeros and a 1 after the point make 10^-301, which e305 brings to 10^4. The long
    // 1.0000000596... is 1 + 2^-24, exactly halfway between two floats: alone it rounds to the
    // even neighbour 1.0, but a 1 placed 300 zeros later must tip it upwards.
    float value;
  } decimals[] = {
      {zeros + "14111.510\n", 14111.51f},
      {"1." + std::string(300, '5') + "\n", 1.5555556f},
      {"0." + zeros + "1e305\n", 10000.0f},
      {"1.000000059604644775390625" + zeros + "1\n", std::nextafter(1.0f, 2.0f)},
      {"1.000000059604644775390625" + zeros + "\n", 1.0f},
      {"-" + std::string(30, '9') + "\n", -1e30f},
  };
  for (const auto& c : decimals) {
    FakeTerminal terminal(c.input);
    TokenReader reader(terminal);
    const TokenReader::Decimal got = reader.read_decimal();
    EXPECT_EQ(got.status, Status::value) << c.input;
    EXPECT_EQ(got.value, c.value) << c.input;
    // The size less one leaves out the closing line break, which is not part of the number.
    EXPECT_EQ(got.text, numbers::shown_number(c.input, c.input.size() - 1)) << c.input;
    EXPECT_EQ(rest(reader), "\n") << c.input;
  }
}

TEST(TokenReader, DecimalsRoundStraightToSinglePrecision) {
  FakeTerminal terminal("1.00000005960464477539062500000001 -0");
  TokenReader reader(terminal);
  // The input lies just above the halfway point 1 + 2^-24. Rounding to double first would lose the
  // final 1 and leave an exact tie, which then goes down to 1.0.
  EXPECT_EQ(reader.read_decimal().value, std::nextafter(1.0f, 2.0f));
  // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(reader.read_decimal().value));
}

TEST(TokenReader, WordsSkipBlankLinesAndLeaveTheBlankAfter) {
  FakeTerminal terminal("\n\n  yes please\n");
  TokenReader reader(terminal);
  std::string word;
  EXPECT_EQ(reader.read_word(word), Status::value);
  EXPECT_EQ(word, "yes");
  EXPECT_EQ(rest(reader), " please\n");

  FakeTerminal empty("\n \n");
  TokenReader at_end(empty);
  EXPECT_EQ(at_end.read_word(word), Status::end_of_input);
}

TEST(TokenReader, DiscardLineStopsAfterTheLineBreak) {
  FakeTerminal terminal("abc def\n2\n");
  TokenReader reader(terminal);
  EXPECT_TRUE(reader.discard_line());
  EXPECT_EQ(reader.read_integer().value, 2);
  // Reading 2 left its line break unread, so there is still a line to discard here; the call after
  // it finds nothing and returns false.
  EXPECT_TRUE(reader.discard_line());
  EXPECT_FALSE(reader.discard_line());
}

// A terminal whose input ends once, then would give more: the reader must
// not go back for it.
class EndsOnceTerminal final : public Terminal {
 public:
  bool write(std::string_view) override { return true; }
  std::size_t write_now(std::string_view text) override { return text.size(); }
  void clear() override {}
  void report(std::string_view) override {}
  void report_whole(std::string_view) override {}
  // An empty view means the end of input. Any later call offers "5", so a reader that asked again
  // would be caught returning a value.
  std::string_view read_some() override { return calls_++ == 0 ? std::string_view() : "5"; }

 private:
  int calls_ = 0;
};

TEST(TokenReader, OnceEndedStaysEnded) {
  EndsOnceTerminal terminal;
  TokenReader reader(terminal);
  EXPECT_EQ(reader.read_integer().status, Status::end_of_input);
  // This second read is the real check: it would yield 5 if the reader did not remember the end.
  EXPECT_EQ(reader.read_integer().status, Status::end_of_input);
}

TEST(TokenReader, TakesNoMoreInputThanItNeeds) {
  FakeTerminal terminal("1 5\n");
  TokenReader reader(terminal);
  // Stops the test on failure, since what is left unread means nothing unless the 1 was read.
  ASSERT_EQ(reader.read_integer().value, 1);
  EXPECT_EQ(terminal.unread(), "5\n");  // one character of look-ahead: the blank
}

// However the input comes in reads (a character at a time from a
// terminal, a pipe's worth at a time), every reading is the same: a value
// may start in one read and end in the next, and what a reading gives back
// (a sign, a point) is read again before the rest of the read.
TEST(TokenReader, ReadsTheSameWhateverSizeTheReadsAre) {
  // These mix failed numbers, signs and points to be given back, a number too large for 64 bits,
  // and a last input of 71004 characters, longer than a read of 65536, so its long word spans two
  // reads.
  const std::string inputs[] = {
      "1 5 14111.510\n",
      "  -x 12\n+.e 3.5e+ 7\nabc 99999999999999999999 -\n",
      "1e 2 .5 -. 7 word" + std::string(300, 'w') + " 8\n\n\n9",
      std::string(1000, '7') + "x" + std::string(70000, '0') + "42\n",
  };
  // Each reading in turn, its result written down, until the input ends.
  const auto readings = [](const std::string& input, std::size_t chunk) {
    FakeTerminal terminal(input, chunk);
    TokenReader reader(terminal);
    std::string log;
    // A fixed count cannot hang on a reading that consumes nothing. Every fifth step discards a
    // line and no input has more than four, so the end comes early and the remaining steps check
    // that it stays the end.
    for (int step = 0; step < 200; ++step) {
      switch (step % 5) {
        case 0: {
          // Only multiples of 5 get here, so the width alternates: none at steps 0, 10, 20 and two
          // characters at 5, 15, 25.
          const auto i = reader.read_integer(step % 10 == 0 ? 0 : 2);
          log += "i" + std::to_string(int(i.status)) + ":" + std::to_string(i.value) + i.text;
          break;
        }
        case 1: {
          const auto d = reader.read_decimal();
          log += "d" + std::to_string(int(d.status)) + ":" + d.text;
          break;
        }
        case 2: {
          std::string word;
          // The word is passed on by reference and appended only after read_word has filled it, so
          // the log gets the new word.
          log += "w" + std::to_string(int(reader.read_word(word))) + ":" + word;
          break;
        }
        case 3:
          // Logged as a number, so the end of input and unprintable characters stay distinct.
          log += "c" + std::to_string(reader.read_char());
          break;
        default:
          log += reader.discard_line() ? "l" : "L";
      }
      log += '|';
    }
    return log;
  };
  for (const std::string& input : inputs) {
    // The reference log: with one character per read, every value longer than that spans several
    // reads.
    const std::string one_at_a_time = readings(input, 1);
    // The small sizes split values at varying places, while 1 << 20 exceeds every input and so
    // brings each one whole.
    for (const std::size_t chunk : {2u, 3u, 7u, 256u, 65536u, 1u << 20}) {
      EXPECT_EQ(readings(input, chunk), one_at_a_time)
          << input.substr(0, 30) << " in reads of " << chunk;
    }
  }
}

}  // namespace
}  // namespace zorvik::console
