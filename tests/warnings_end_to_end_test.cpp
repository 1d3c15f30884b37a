// Warnings end to end: a variable that looks meant for zorvik but is not
// one it reads, and a command-line word with more in it than its number.
// Each is one line on standard error, and the run goes on as it would have.
// Also the variables that name no device: set but empty, or misspelt, with
// the default device (/dev/ttyS0) stood in for by a file in a mount
// namespace of the test's own, so that no run can reach the real one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "default_device.h"
#include "pseudo_terminal.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

ChildResult zorvik(const PseudoTerminal& radio, std::vector<std::string> args,
                   Environment environment = {}, std::string input = {}) {
  ChildOptions options;
  options.args = std::move(args);
  options.environment = {{"ZORVIK_COM1", radio.path()}};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  options.input = std::move(input);
  return run_child(zorvik_binary(), options);
}

TEST(WarningsEndToEnd, AnUnknownZorvikVariableIsNamedWithTheNearestKnownOne) {
  const struct {
    Environment environment;
    std::string err;
  } cases[] = {
      // A misspelt name is never read; its value names no device either.
      {{{"ZORVIK_COM", "/nonexistent/ttyUSB0"}},
       "zorvik: warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?\n"},
      {{{"ZORVIK_COM3_LNE", "9600"}},
       "zorvik: warning: ZORVIK_COM3_LNE is not a setting zorvik knows; did you mean "
       "ZORVIK_COM3_LINE?\n"},
      {{{"ZORVIK_CONFRIM", "1"}},
       "zorvik: warning: ZORVIK_CONFRIM is not a setting zorvik knows; did you mean "
       "ZORVIK_CONFIRM?\n"},
      {{{"ZORVIK_STRCT", "1"}},
       "zorvik: warning: ZORVIK_STRCT is not a setting zorvik knows; did you mean "
       "ZORVIK_STRICT?\n"},
      // The ones zorvik reads are quiet; so is anything else.
      {{{"ZORVIK_COM12", "/dev/null"},
        {"ZORVIK_COM1_LINE", "4800"},
        {"ZORVIK_CONFIRM", "0"},
        {"ZORVIK_STRICT", "0"},
        {"NOT_ZORVIK_COM", "x"}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.front().first);
    PseudoTerminal radio;
    const ChildResult r = zorvik(radio, {"1", "2"}, c.environment);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
    EXPECT_EQ(radio.received(), ";RX;");
  }
  // --help and --version warn too: the environment is the same.
  PseudoTerminal radio;
  const ChildResult help = zorvik(radio, {"--help"}, {{"ZORVIK_COM", "x"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(
      help.err,
      "zorvik: warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?\n");
}

TEST(WarningsEndToEnd, AWordWithMoreThanItsNumberIsUsedAsReadAndSaysWhatWasIgnored) {
  const struct {
    std::vector<std::string> args;
    const char* sent;
    std::string err;
  } cases[] = {
      {{"1", "5", "14111,510"},
       ";FA00014111000;",
       "zorvik: warning: \"14111,510\" read as 14111; \",510\" ignored\n"},
      {{"1x", "2"}, ";RX;", "zorvik: warning: \"1x\" read as 1; \"x\" ignored\n"},
      {{"1", "2;"}, ";RX;", "zorvik: warning: \"2;\" read as 2; \";\" ignored\n"},
      {{"1", "RX"}, ";;", "zorvik: warning: \"RX\" read as 0; \"RX\" ignored\n"},
      {{"1", "8", "3rd"}, ";MD3;", "zorvik: warning: \"3rd\" read as 3; \"rd\" ignored\n"},
      {{"1", "26", "#45"}, ";FN2;MC000;", "zorvik: warning: \"#45\" read as 0; \"#45\" ignored\n"},
      {{"1", "13", "9.", "7050kHz", "1,"},
       ";FN0;MW0 090000705000010    ;FN2;MC009;",
       "zorvik: warning: \"9.\" read as 9; \".\" ignored\n"
       "zorvik: warning: \"7050kHz\" read as 7050; \"kHz\" ignored\n"
       "zorvik: warning: \"1,\" read as 1; \",\" ignored\n"},
      // Words that are all number.
      {{"1", "5", "14111.510"}, ";FA00014111510;", ""},
      {{"1", "13", "9", "14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;", ""},
      // Words the command does not use, once dropped without a word.
      {{"1", "2", "junk", "more junk"},
       ";RX;",
       "zorvik: warning: command 2 uses no words after its number; \"junk\" \"more junk\" "
       "ignored\n"},
      {{"1", "5", "14111", "510"},
       ";FA00014111000;",
       "zorvik: warning: command 5 uses 1 word after its number; \"510\" ignored\n"},
      {{"1", "13", "9", "7050", "1", "2"},
       ";FN0;MW0 090000705000010    ;FN2;MC009;",
       "zorvik: warning: command 13 uses 3 words after its number; \"2\" ignored\n"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& a : c.args) words += a + " ";
    SCOPED_TRACE(words);
    PseudoTerminal radio;
    const ChildResult r = zorvik(radio, c.args);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, std::string("Command sent to radio = ") + c.sent);
    EXPECT_EQ(radio.received(), c.sent);
  }
}

TEST(WarningsEndToEnd, StrictMakesEveryWarningARefusal) {
  const std::string refusal =
      "zorvik: ZORVIK_STRICT=1 makes a warning a refusal; nothing sent to the radio\n";
  const struct {
    std::vector<std::string> args;
    Environment environment;
    std::string err;
  } cases[] = {
      {{"1", "5", "14111,510"},
       {},
       "zorvik: warning: \"14111,510\" read as 14111; \",510\" ignored\n"},
      {{"1", "5", "14111", "510"},
       {},
       "zorvik: warning: command 5 uses 1 word after its number; \"510\" ignored\n"},
      {{"1", "2"},
       {{"ZORVIK_COM", "/dev/null"}},
       "zorvik: warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?\n"},
      {{"1", "2"},
       {{"ZORVIK_CONFIRM", "maybe"}},
       "zorvik: ZORVIK_CONFIRM=maybe is neither on (1, yes, true, on) nor off (0, no, false, "
       "off); nothing sent to the radio\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    PseudoTerminal radio;
    Environment environment = c.environment;
    environment.emplace_back("ZORVIK_STRICT", "1");
    const ChildResult r = zorvik(radio, c.args, environment);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, c.err.find("ZORVIK_CONFIRM=") == std::string::npos ? c.err + refusal : c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(radio.received(), "");
  }
  // Clean words go out as always; a value for it that is neither on nor off
  // is refused; --help is still answered.
  PseudoTerminal radio;
  const ChildResult clean = zorvik(radio, {"1", "2"}, {{"ZORVIK_STRICT", "1"}});
  EXPECT_EQ(clean.exit_status, 0);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(radio.received(), ";RX;");
  const ChildResult odd = zorvik(radio, {"1", "2"}, {{"ZORVIK_STRICT", "2"}});
  EXPECT_EQ(odd.exit_status, 1);
  EXPECT_EQ(odd.err,
            "zorvik: ZORVIK_STRICT=2 is neither on (1, yes, true, on) nor off (0, no, false, off); "
            "nothing sent to the radio\n");
  const ChildResult help = zorvik(radio, {"--help"}, {{"ZORVIK_STRICT", "1"}, {"ZORVIK_COM", "x"}});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(radio.received(), "");  // nothing since the clean run
}

// ZORVIK_TRACE takes the words ZORVIK_CONFIRM and ZORVIK_STRICT take: on,
// each byte on the line is traced; off, nothing is; any other word is
// refused before anything is opened, for --status too.
TEST(WarningsEndToEnd, TraceIsOnOffOrRefusedAsTheOtherSwitches) {
  for (const char* on : {"1", "yes", "TRUE", "on"}) {
    SCOPED_TRACE(on);
    PseudoTerminal radio;
    const ChildResult r = zorvik(radio, {"1", "2"}, {{"ZORVIK_TRACE", on}});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err.rfind("zorvik: trace ", 0), 0u) << r.err;
    const std::string sent = " ms sent \";RX;\"\n";
    EXPECT_EQ(r.err.size() > sent.size() ? r.err.substr(r.err.size() - sent.size()) : r.err, sent);
    EXPECT_EQ(radio.received(), ";RX;");
  }
  for (const char* off : {"0", "no", "Off", ""}) {
    SCOPED_TRACE(off);
    PseudoTerminal radio;
    const ChildResult r = zorvik(radio, {"1", "2"}, {{"ZORVIK_TRACE", off}});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(radio.received(), ";RX;");
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"1", "2"}, std::vector<std::string>{"--status", "1"}}) {
    SCOPED_TRACE(args[0]);
    PseudoTerminal radio;
    const ChildResult r = zorvik(radio, args, {{"ZORVIK_TRACE", "2"}});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err,
              "zorvik: ZORVIK_TRACE=2 is neither on (1, yes, true, on) nor off (0, no, false, "
              "off); nothing sent to the radio\n");
    EXPECT_EQ(radio.received(), "");
  }
}

// However many bytes come in one stretch, the trace line holds them all:
// it is never cut as a report's long word is.
TEST(WarningsEndToEnd, ATraceLineHoldsEveryByteOfItsStretch) {
  PseudoTerminal radio;
  const std::string flood(300, 'X');
  radio.send(flood);
  const ChildResult r = zorvik(radio, {"--status", "1"}, {{"ZORVIK_TRACE", "on"}});
  // What each read brought is a line of its own: together, every byte.
  std::string received;
  std::size_t longest = 0;
  const std::string mark = " ms received \"";
  for (std::size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at)) {
    at += mark.size();
    const std::size_t end = r.err.find("\"\n", at);
    ASSERT_NE(end, std::string::npos) << r.err;
    received += r.err.substr(at, end - at);
    longest = std::max(longest, end - at);
  }
  EXPECT_EQ(received, flood) << r.err;
  EXPECT_GT(longest, 100u) << "no line long enough to have been cut: " << r.err;
}

TEST(WarningsEndToEnd, RepliesAtThePromptsAreNotWarnedAbout) {
  PseudoTerminal radio;
  const ChildResult r = zorvik(radio, {}, {}, "1\n5\n14111,510\n");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(radio.received(), ";FA00014111000;");
}

TEST(WarningsEndToEnd, APortVariableSetButEmptyOpensNothingNotEvenTheDefault) {
  std::string device = "unread";
  bool skipped = true;
  const ChildResult r =
      zorvik_with_a_file_for_ttys0({"1", "2"}, {{"ZORVIK_COM1", ""}}, {}, device, skipped);
  if (skipped) GTEST_SKIP() << "needs root and a mount namespace of its own: " << r.err;
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "zorvik: ZORVIK_COM1 is set but empty: name the device in it, or unset it for the "
            "default device\n");
  EXPECT_EQ(r.out,
            "Command sent to radio = ;Error sending: ;\nRError sending: R\nXError sending: X\n"
            ";Error sending: ;\n");
  EXPECT_EQ(device, "") << "the default device was written";
}

TEST(WarningsEndToEnd, AMisspeltPortVariableIsNamedAndTheDefaultDeviceUsed) {
  ScratchDirectory scratch;
  const std::string meant = scratch.path() + "/meant-for-the-radio";
  std::string device = "unread";
  bool skipped = true;
  const ChildResult r = zorvik_with_a_file_for_ttys0({"1", "2"}, {{"ZORVIK_COM", meant}},
                                                     {"ZORVIK_COM1"}, device, skipped);
  if (skipped) GTEST_SKIP() << "needs root and a mount namespace of its own: " << r.err;
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "zorvik: warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?\n");
  EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
  // COM1 is the default device, here the stand-in; the misspelt name is not
  // read, and nothing is made there.
  EXPECT_EQ(device, ";RX;");
  EXPECT_EQ(access(meant.c_str(), F_OK), -1);
}

}  // namespace
}  // namespace zorvik::test_support
