/*
 * Plays typed input to the prompts through a fake terminal and checks the reply, the stored value
 * and, in many cases, the exact text written or the input left unread. A Console ties terminal,
 * token reader and prompts to one script of input; the loops build a new one per case, so neither
 * output nor unread characters carry over. As the output is compared as a whole string, the
 * expected number of prompts also shows how many replies were turned down.
 */
#include "console/prompts.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"

namespace zorvik::console {
namespace {

using commands::Reply;

// The mark stands where the fake terminal records a clear, so the comparison also checks that the
// screen is cleared before the text and again at each repeat.
constexpr const char* port_prompt = "<CLEAR>Enter COM port # 1-4: ";
constexpr const char* mode_list = "\n\n1- LSB\n2- USB\n3- CW\n4- FM\n5- AM\n6- FSK\n\n";
constexpr const char* mode_prompt = "Enter desired mode number 1-6: ";

// Members are initialised in the order they are declared, and Prompts keeps references to the two
// before it: terminal, reader, prompts must stay in this order.
struct Console {
  explicit Console(std::string input) : terminal(std::move(input)) {}
  FakeTerminal terminal;
  TokenReader reader{terminal};
  Prompts prompts{terminal, reader};
  std::int16_t port = -1;
  commands::CommandValues values;
};

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(AskPort, RepeatsOnAClearedScreenUntilOneToFour) {
  // In "x y z" the x is unreadable and the rest of its line is dropped with it, so y and z cost no
  // prompts of their own; the empty line after it is skipped as blanks. That makes two prompts,
  // not four.
  const struct {
    const char* input;
    int port;
    int prompts;
  } cases[] = {
      {"2\n", 2, 1},      {"5\n0\n2\n", 2, 3},    {"-1\n4\n", 4, 2}, {"32767\n-32768\n1\n", 1, 3},
      {"abc\n3\n", 3, 2}, {"x y z\n\n1\n", 1, 2}, {"1 5\n", 1, 1},
  };
  for (const auto& c : cases) {
    Console console(c.input);
    ASSERT_EQ(console.prompts.ask_port(console.port), Reply::given) << c.input;
    EXPECT_EQ(console.port, c.port) << c.input;
    EXPECT_EQ(console.terminal.output, repeated(port_prompt, c.prompts)) << c.input;
  }
}

TEST(AskPort, LeavesTheRestOfTheLineForTheNextRead) {
  Console console("1 5\n");
  ASSERT_EQ(console.prompts.ask_port(console.port), Reply::given);
  // The reader stopped right after the 1. The blank is skipped before the width of 2 starts to
  // count, so the 5 is still read.
  EXPECT_EQ(console.reader.read_integer(2).value, 5);
}

TEST(AskPort, EndOfInputEndsTheWait) {
  // "abc" has no line break, so dropping its line runs into the end of the input and the prompt is
  // not repeated. After "7" and "9" it is repeated and finds only blanks.
  for (const char* input : {"", "7\n", "abc", "9\n\n  "}) {
    Console console(input);
    EXPECT_EQ(console.prompts.ask_port(console.port), Reply::ended) << input;
  }
}

// A number no 16-bit field holds would have wrapped (65537 to 1). At the
// port and mode prompts it is out of range and asked again; at the channel
// prompt, which takes anything once, it is refused, naming the number.
TEST(Prompts, ANumberBeyondSixteenBitsIsAskedAgainOrRefused) {
  const std::string zeros(300, '0');
  // Some numbers would wrap to the very value expected: 65539 - 65536 = 3, a valid mode. There
  // only the count of two prompts tells a refusal from a wrap.
  const struct {
    std::string input;
    const char* prompt;
    int value;  // for port and mode
    int prompts;
    std::string refusal;  // for the channel
  } cases[] = {
      {"65537\n1\n", "port", 1, 2, ""},
      {"32768\n1\n", "port", 1, 2, ""},
      {"5\n-32769\n3\n", "port", 3, 3, ""},
      {"1" + zeros + "\n2\n", "port", 2, 2, ""},
      {"99999\n1\n", "mode", 1, 2, ""},
      {"65539\n3\n", "mode", 3, 2, ""},
      {"7\n-1" + zeros + "\n6\n", "mode", 6, 3, ""},
      {"70000\n", "channel", 0, 1, "channel 70000 is not a channel number (-32768 to 32767)"},
      {"-40000\n", "channel", 0, 1, "channel -40000 is not a channel number (-32768 to 32767)"},
  };
  for (const auto& c : cases) {
    Console console(c.input);
    const std::string prompt = c.prompt;
    if (prompt == "channel") {
      EXPECT_EQ(console.prompts.ask_channel(console.values), Reply::refused) << c.input;
      EXPECT_EQ(console.prompts.refusal(), c.refusal + "; nothing sent to the radio") << c.input;
    } else if (prompt == "port") {
      EXPECT_EQ(console.prompts.ask_port(console.port), Reply::given) << c.input;
      EXPECT_EQ(console.port, c.value) << c.input;
      EXPECT_EQ(console.terminal.output, repeated(port_prompt, c.prompts)) << c.input;
    } else {
      EXPECT_EQ(console.prompts.ask_mode(console.values), Reply::given) << c.input;
      EXPECT_EQ(console.values.mode, c.value) << c.input;
      EXPECT_EQ(console.terminal.output, mode_list + repeated(mode_prompt, c.prompts)) << c.input;
    }
    // Nothing but blanks may be left: a long number is consumed to its last digit, so no tail of
    // it can answer a later prompt.
    EXPECT_EQ(console.reader.read_integer().status, TokenReader::Status::end_of_input) << c.input;
  }
  // Within 16 bits leading zeros add nothing.
  Console zeros_first(zeros + "1\n2\n");
  EXPECT_EQ(zeros_first.prompts.ask_port(zeros_first.port), Reply::given);
  EXPECT_EQ(zeros_first.port, 1);
  // Finding the 2 still unread shows that the first line was taken as the reply.
  EXPECT_EQ(zeros_first.reader.read_integer().value, 2);
}

TEST(AskMode, ListsOnceAndRepeatsThePromptUntilOneToSix) {
  const struct {
    const char* input;
    int mode;
    int prompts;
  } cases[] = {{"3\n", 3, 1}, {"7\n3\n", 3, 2}, {"-2\n0\n6\n", 6, 3}, {"FM\n4\n", 4, 2}};
  for (const auto& c : cases) {
    Console console(c.input);
    ASSERT_EQ(console.prompts.ask_mode(console.values), Reply::given) << c.input;
    EXPECT_EQ(console.values.mode, c.mode) << c.input;
    EXPECT_EQ(console.terminal.output, mode_list + repeated(mode_prompt, c.prompts)) << c.input;
  }
  // The 7 is out of range, and the repeated prompt then meets the end of the input.
  Console ended("7\n");
  EXPECT_EQ(ended.prompts.ask_mode(ended.values), Reply::ended);
}

TEST(AskFrequency, TakesAnyNumberOnce) {
  Console console("-14111.510\n");
  EXPECT_EQ(console.prompts.ask_frequency(console.values), Reply::given);
  // The sign is accepted, as no range is checked here. The float drops the final zero that the
  // entry text below keeps.
  EXPECT_EQ(console.values.frequency, -14111.51f);
  EXPECT_EQ(console.values.frequency_entry, "-14111.510");
  EXPECT_EQ(console.terminal.output, "Enter desired frequency in Khz i.e. 14111.510: ");
}

TEST(AskFrequency, ReportsAnUnreadableReplyAndTheEndOfInput) {
  Console unreadable("fourteen\n");
  EXPECT_EQ(unreadable.prompts.ask_frequency(unreadable.values), Reply::unreadable);
  // An unreadable reply returns before anything is stored, so the field keeps its initial value.
  EXPECT_EQ(unreadable.values.frequency, -1.0f);
  // A bare line break is a blank, not an unreadable reply, so the read goes on to the end of the
  // input.
  Console ended("\n");
  EXPECT_EQ(ended.prompts.ask_frequency(ended.values), Reply::ended);
}

TEST(AskChannel, TakesAnyNumberOnce) {
  // The 0-99 in the prompt is not enforced here: 150 and -3 are stored as typed. The field is set
  // to -1 before the read, which is what "x" and empty input leave in it.
  const struct {
    const char* input;
    Reply reply;
    int channel;
  } cases[] = {
      {"7\n", Reply::given, 7},   {"150\n", Reply::given, 150},   {"10\n", Reply::given, 10},
      {"-3\n", Reply::given, -3}, {"x\n", Reply::unreadable, -1}, {"", Reply::ended, -1},
  };
  for (const auto& c : cases) {
    Console console(c.input);
    EXPECT_EQ(console.prompts.ask_channel(console.values), c.reply) << c.input;
    EXPECT_EQ(console.values.channel, c.channel) << c.input;
    EXPECT_EQ(console.terminal.output, "Enter desired channel number 0-99: ");
  }
}

}  // namespace
}  // namespace zorvik::console
