// End-to-end: input that is no number, or a number of any length, is read
// in a bounded amount of memory; what cannot be used sends nothing and ends
// the run with one line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"

namespace zorvik::test_support {
namespace {

// A program built with AddressSanitizer reserves terabytes of address space
// at start, so it cannot run under an address-space limit at all.
constexpr bool address_space_limits_work = !zorvik_is_sanitized;

const char* const frequency_prompt = "Enter desired frequency in Khz i.e. 14111.510: ";
const char* const channel_prompt = "Enter desired channel number 0-99: ";

// Runs zorvik through the shell under an address-space limit of about
// 300 MB, with `feed` (a shell pipeline) on its standard input.
ChildResult run_limited(const std::string& feed, const std::vector<std::string>& words,
                        const PseudoTerminal& radio) {
  std::string script = "ulimit -v 300000; { " + feed + "; } 2>/dev/null | \"$ZORVIK\"";
  for (const std::string& w : words) script += " " + w;
  ChildOptions options;
  options.args = {"-c", script};
  options.environment = {{"ZORVIK", zorvik_binary()}, {"ZORVIK_COM1", radio.path()}};
  options.timeout_ms = 60000;
  return run_child("/bin/sh", options);
}

TEST(BoundedInput, AHugeDigitStreamIsReadWholeAndSendsNothing) {
  if (!address_space_limits_work) GTEST_SKIP() << "a sanitized build cannot run under ulimit -v";
  const struct {
    std::string feed;
    std::vector<std::string> words;
    std::string out;
    std::string err;
  } cases[] = {
      // 100 MB of digits at the frequency prompt, then 200 MB without a line
      // break: read whole, far too many kHz for the radio's field.
      {"head -c 100000000 /dev/zero | tr '\\0' 7",
       {"1", "5"},
       frequency_prompt,
       "zorvik: frequency " + std::string(40, '7') +
           "... (100000000 characters) kHz does not fit the radio's eleven-digit field; nothing "
           "sent to the radio\n"},
      {"yes 1111111111 | tr -d '\\n' | head -c 200000000",
       {"1", "5"},
       frequency_prompt,
       "zorvik: frequency " + std::string(40, '1') +
           "... (200000000 characters) kHz does not fit the radio's eleven-digit field; nothing "
           "sent to the radio\n"},
  };
  for (const auto& c : cases) {
    PseudoTerminal radio;
    const ChildResult result = run_limited(c.feed, c.words, radio);
    EXPECT_FALSE(result.timed_out) << c.feed;
    EXPECT_EQ(result.exit_status, 1) << how_it_ended(result) << "\n" << result.err;
    EXPECT_EQ(result.out, c.out) << c.feed;
    EXPECT_EQ(result.err, c.err) << c.feed;
    EXPECT_EQ(radio.received(), "") << c.feed;
  }
}

TEST(BoundedInput, ZerosWithoutEndBeforeANumberAddNothing) {
  if (!address_space_limits_work) GTEST_SKIP() << "a sanitized build cannot run under ulimit -v";
  // 50 MB of zeros, then 7050 at the frequency prompt; 50 MB of zeros and a
  // 1 at the port prompt is COM1, with nothing of it left for the menu.
  PseudoTerminal radio;
  const ChildResult frequency =
      run_limited("head -c 50000000 /dev/zero | tr '\\0' 0; echo 7050", {"1", "5"}, radio);
  EXPECT_EQ(frequency.exit_status, 0) << how_it_ended(frequency) << "\n" << frequency.err;
  EXPECT_EQ(radio.received(), ";FA00007050000;");
  PseudoTerminal radio_2;
  const ChildResult port =
      run_limited("head -c 50000000 /dev/zero | tr '\\0' 0; printf '1\\n2\\n'", {}, radio_2);
  EXPECT_EQ(port.exit_status, 0) << how_it_ended(port) << "\n" << port.err;
  EXPECT_EQ(radio_2.received(), ";RX;");
}

TEST(BoundedInput, AHugeNumberAtThePortPromptIsReadWholeAndAskedAgain) {
  if (!address_space_limits_work) GTEST_SKIP() << "a sanitized build cannot run under ulimit -v";
  // No 16-bit field holds it: out of range, never wrapped to some port, and
  // nothing of it is left for the next prompt.
  PseudoTerminal radio;
  const ChildResult result =
      run_limited("{ head -c 50000000 /dev/zero | tr '\\0' 1; printf '\\n1\\n2\\n'; }", {}, radio);
  EXPECT_EQ(result.exit_status, 0) << how_it_ended(result) << "\n" << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(radio.received(), ";RX;");
}

TEST(BoundedInput, AHugeChannelReplyIsReadWholeAndRefused) {
  if (!address_space_limits_work) GTEST_SKIP() << "a sanitized build cannot run under ulimit -v";
  PseudoTerminal radio;
  const ChildResult result =
      run_limited("yes 1111111111 | tr -d '\\n' | head -c 200000000", {"1", "26"}, radio);
  EXPECT_EQ(result.exit_status, 1) << how_it_ended(result) << "\n" << result.err;
  EXPECT_EQ(result.out, channel_prompt);
  EXPECT_EQ(result.err, "zorvik: channel " + std::string(40, '1') +
                            "... (200000000 characters) is not a channel number (-32768 to 32767); "
                            "nothing sent to the radio\n");
  EXPECT_EQ(radio.received(), "");
}

TEST(BoundedInput, AWordInWhichNoNumberStartsIsNoFrequency) {
  PseudoTerminal radio;
  for (const std::string word : {"", "abc", "e5"}) {
    ChildOptions options;
    options.args = {"1", "5", word};
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    const ChildResult result = run_child(zorvik_binary(), options);
    EXPECT_EQ(result.exit_status, 1) << "'" << word << "'";
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "zorvik: frequency \"" + word + "\" is not a number; nothing sent to the radio\n");
  }
  // A script whose variable is unset: the shell hands on an empty word.
  ChildOptions options;
  options.args = {"-c", "\"$ZORVIK\" 1 5 \"$FREQ\""};
  options.environment = {{"ZORVIK", zorvik_binary()}, {"ZORVIK_COM1", radio.path()}};
  const ChildResult unset = run_child("/bin/sh", options);
  EXPECT_EQ(unset.exit_status, 1);
  EXPECT_EQ(unset.err, "zorvik: frequency \"\" is not a number; nothing sent to the radio\n");
  EXPECT_EQ(radio.received(), "");
}

TEST(BoundedInput, AChannelReplyThatIsNotANumberSendsNothing) {
  PseudoTerminal radio;
  ChildOptions options;
  options.args = {"1", "26"};
  options.input = "nine\n";
  options.environment = {{"ZORVIK_COM1", radio.path()}};
  const ChildResult result = run_child(zorvik_binary(), options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.out, channel_prompt);
  EXPECT_EQ(result.err, "zorvik: that is not a channel number; nothing sent to the radio\n");
  EXPECT_EQ(radio.received(), "");
}

}  // namespace
}  // namespace zorvik::test_support
