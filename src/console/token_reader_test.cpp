#include "console/token_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/fake_terminal.h"

namespace zorvik::console {
namespace {

using Status = TokenReader::Status;

// Everything the reader would still give, character by character.
std::string rest(TokenReader& reader) {
  std::string left;
  for (int c; (c = reader.read_char()) != Terminal::end_of_input;) left.push_back(char(c));
  return left;
}

TEST(TokenReader, IntegersWithWidthAndWhatTheyLeave) {
  const struct {
    const char* input;
    int width;
    Status status;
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
  EXPECT_EQ(reader.read_integer().low_16_bits, 4464);
  EXPECT_EQ(reader.read_integer().low_16_bits, -4464);
  const TokenReader::Integer huge = reader.read_integer();
  EXPECT_EQ(huge.status, Status::value);
  EXPECT_GT(huge.value, 1'000'000'000'000);
}

TEST(TokenReader, DecimalsAndWhatTheyLeave) {
  const struct {
    const char* input;
    Status status;
    float value;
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
    EXPECT_EQ(got.value, c.value) << "input '" << c.input << "'";
    EXPECT_EQ(got.text, c.text) << "input '" << c.input << "'";
    EXPECT_EQ(rest(reader), c.left) << "input '" << c.input << "'";
  }
}

TEST(TokenReader, ANumberLongerThanAnyReplyNeedsIsNoNumberAndIsLeftWhole) {
  const std::string digits(300, '7');
  const std::string fraction = "1." + std::string(300, '5');
  for (const std::string& input : {digits + "\n", fraction + "\n"}) {
    FakeTerminal terminal(input);
    TokenReader reader(terminal);
    EXPECT_EQ(reader.read_decimal().status, Status::not_a_number);
    EXPECT_EQ(rest(reader), input);
  }
  FakeTerminal terminal(digits + "\n");
  TokenReader reader(terminal);
  EXPECT_EQ(reader.read_integer().status, Status::not_a_number);
  EXPECT_EQ(rest(reader), digits + "\n");
  // The longest that is still a number.
  FakeTerminal longest(std::string(256, '1') + " 2");
  TokenReader longest_reader(longest);
  EXPECT_EQ(longest_reader.read_integer().status, Status::value);
}

TEST(TokenReader, DecimalsRoundStraightToSinglePrecision) {
  FakeTerminal terminal("1.00000005960464477539062500000001 -0");
  TokenReader reader(terminal);
  EXPECT_EQ(reader.read_decimal().value, std::nextafter(1.0f, 2.0f));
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
  int read_char() override { return calls_++ == 0 ? end_of_input : '5'; }

 private:
  int calls_ = 0;
};

TEST(TokenReader, OnceEndedStaysEnded) {
  EndsOnceTerminal terminal;
  TokenReader reader(terminal);
  EXPECT_EQ(reader.read_integer().status, Status::end_of_input);
  EXPECT_EQ(reader.read_integer().status, Status::end_of_input);
}

TEST(TokenReader, TakesNoMoreInputThanItNeeds) {
  FakeTerminal terminal("1 5\n");
  TokenReader reader(terminal);
  ASSERT_EQ(reader.read_integer().value, 1);
  EXPECT_EQ(terminal.unread(), "5\n");  // one character of look-ahead: the blank
}

}  // namespace
}  // namespace zorvik::console
