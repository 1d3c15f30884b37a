#include "run/run.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"
#include "serial/fake_serial_service.h"

namespace zorvik::run {
namespace {

struct RunRecord {
  int status;
  std::string output;  // standard output, clears shown as <CLEAR>
  std::string errors;
  std::string sent;  // what reached the radio
  int port;          // the port that was set up; -1 when none was
};

RunRecord run_with(std::vector<std::string_view> words, std::string input = {},
                   std::string port_problem = {}) {
  console::FakeTerminal terminal(std::move(input));
  serial::FakeSerialService serial;
  serial.device = "/dev/x";
  serial.line.problem = std::move(port_problem);
  const int status = run(words, terminal, serial);
  return {status, terminal.output, terminal.errors, serial.line.sent, serial.line.opened_number};
}

TEST(Run, CommandLineOnly) {
  const struct {
    std::vector<std::string_view> words;
    const char* sent;
    int port;
    const char* errors = "";
  } cases[] = {
      {{"1", "2"}, ";RX;", 1},
      {{"2", "20"}, ";FN0;SP1;", 2},
      {{"7", "2"}, ";RX;", 7},  // no range check on the command line
      {{"1", "x"}, ";;", 1, "warning: \"x\" read as 0; \"x\" ignored\n"},  // command 0
      {{"1", "0"}, ";;", 1},
      {{"1", "27"}, ";;", 1},
      {{"1", "8", "3"}, ";MD3;", 1},
      {{"1", "5", "14111.510"}, ";FA00014111510;", 1},
      {{"1", "7", "-7050"}, ";FB00007050000;AT1;", 1},
      {{"1", "13", "9", "14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;", 1},
      {{"1", "26", "45"}, ";FN2;MC045;", 1},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, ";RX;", 1},
      {{"65537", "2"}, ";RX;", 1},  // integer words keep their low 16 bits
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with(c.words);
    EXPECT_EQ(o.status, exit_sent) << c.sent;
    EXPECT_EQ(o.sent, c.sent);
    EXPECT_EQ(o.output, std::string("Command sent to radio = ") + c.sent);
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.port, c.port) << c.sent;
  }
}

TEST(Run, ACommandNumberOutsideTheTableEndsSilently) {
  for (std::string_view number : {"99", "-3", "37", "70000"}) {
    const RunRecord o = run_with({"1", number});
    EXPECT_EQ(o.status, exit_no_such_command) << number;
    EXPECT_EQ(o.output, "") << number;
    EXPECT_EQ(o.errors, "") << number;
    EXPECT_EQ(o.sent, "") << number;
    EXPECT_EQ(o.port, 1) << number;  // the port was set up first
  }
}

TEST(Run, AsksForWhatTheCommandLineLeavesOut) {
  const std::string menu_tail = "Make your selection: ";
  const struct {
    std::vector<std::string_view> words;
    const char* input;
    const char* sent;
    const char* output_starts;
  } cases[] = {
      {{}, "1 2\n", ";RX;", "<CLEAR>Enter COM port # 1-4: <CLEAR>"},
      {{"1"}, "2\n", ";RX;", "<CLEAR>                     ZORVIK"},
      {{"1", "5"},
       "14111.510\n",
       ";FA00014111510;",
       "Enter desired frequency in Khz i.e. 14111.510: Command sent"},
      {{"1", "8"}, "7\n3\n", ";MD3;", "\n\n1- LSB\n"},
      {{"1", "13", "9"},
       "7050 3\n",
       ";FN0;MW0 090000705000030    ;FN2;MC009;",
       "Enter desired frequency in Khz i.e. 14111.510: \n\n1- LSB"},
      {{"1", "13", "9", "7050"}, "2\n", ";FN0;MW0 090000705000020    ;FN2;MC009;", "\n\n1- LSB"},
      {{"1", "26"}, "7\n", ";FN2;MC007;", "Enter desired channel number 0-99: Command sent"},
      {{}, "2x\n", ";;", "<CLEAR>Enter COM port # 1-4: "},  // the menu meets the x: command 0
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with(c.words, c.input);
    EXPECT_EQ(o.status, exit_sent) << c.input;
    EXPECT_EQ(o.sent, c.sent) << c.input;
    EXPECT_EQ(o.output.rfind(c.output_starts, 0), 0u) << o.output;
    EXPECT_NE(o.output.find(std::string("Command sent to radio = ") + c.sent), std::string::npos);
  }
}

TEST(Run, TheEndOfInputAtAnyPromptSendsNothing) {
  const struct {
    std::vector<std::string_view> words;
    const char* input;
  } cases[] = {
      {{}, ""},          {{}, "9\n"},          {{"1"}, ""},
      {{"1"}, "99\n"},   {{"1", "5"}, ""},     {{"1", "8"}, "0\n"},
      {{"1", "26"}, ""}, {{"1", "13"}, "9\n"}, {{"1", "13", "9", "14111.51"}, "\n"},
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with(c.words, c.input);
    EXPECT_EQ(o.status, exit_failed) << c.input;
    EXPECT_EQ(o.sent, "") << c.input;
    EXPECT_EQ(o.output.find("Command sent"), std::string::npos) << c.input;
    EXPECT_EQ(o.errors, "input ended; nothing sent to the radio\n") << c.input;
  }
}

TEST(Run, AFrequencyThatCannotBeSentIsRefused) {
  const RunRecord too_big = run_with({"1", "5", "1e9"});
  EXPECT_EQ(too_big.status, exit_failed);
  EXPECT_EQ(too_big.sent, "");
  EXPECT_EQ(too_big.output, "");
  EXPECT_EQ(too_big.errors,
            "frequency 1e9 kHz does not fit the radio's eleven-digit field; nothing sent to the "
            "radio\n");

  const RunRecord unreadable = run_with({"1", "7"}, "seven\n");
  // Words in which no number starts, a script's empty variable among them,
  // are refused the same way, naming the word; 0 and 0.0 are numbers.
  for (const char* word : {"", "abc", "-", ".", "e5", "   "}) {
    const RunRecord o = run_with({"1", "5", word});
    EXPECT_EQ(o.status, exit_failed) << "'" << word << "'";
    EXPECT_EQ(o.sent, "") << "'" << word << "'";
    EXPECT_EQ(o.errors, "frequency \"" + std::string(word) +
                            "\" is not a number; nothing sent to the radio\n");
  }
  EXPECT_EQ(run_with({"1", "5", "0"}).sent, ";FA00000000000;");
  EXPECT_EQ(run_with({"1", "7", "0.0"}).sent, ";FB00000000000;");
  EXPECT_EQ(run_with({"1", "13", "9", "x", "1"}).errors,
            "frequency \"x\" is not a number; nothing sent to the radio\n");
  // A number longer than any frequency is no number.
  const std::string digits(300, '1');
  EXPECT_EQ(run_with({"1", "5", digits}).errors,
            "frequency \"" + digits + "\" is not a number; nothing sent to the radio\n");
  // A channel reply that is not a number is no channel to write.
  for (const auto& words :
       {std::vector<std::string_view>{"1", "26"}, std::vector<std::string_view>{"1", "13"}}) {
    const RunRecord o = run_with(words, "nine\n14111.510\n1\n");
    EXPECT_EQ(o.status, exit_failed);
    EXPECT_EQ(o.sent, "");
    EXPECT_EQ(o.errors, "that is not a channel number; nothing sent to the radio\n");
  }
  EXPECT_EQ(unreadable.status, exit_failed);
  EXPECT_EQ(unreadable.sent, "");
  EXPECT_EQ(unreadable.errors, "that is not a frequency; nothing sent to the radio\n");
}

TEST(Run, AnUnusablePortFailsEveryCharacterAndTheRun) {
  const RunRecord o = run_with({"3", "2"}, "", "cannot open: No such file");
  EXPECT_EQ(o.status, exit_failed);
  EXPECT_EQ(o.errors, "COM3 (/dev/x): cannot open: No such file\n");
  EXPECT_EQ(o.output,
            "Command sent to radio = ;Error sending: ;\nRError sending: R\nXError sending: X\n"
            ";Error sending: ;\n");
}

}  // namespace
}  // namespace zorvik::run

namespace zorvik::run {
namespace {

TEST(Run, AfterTheMenuTheReasonAPortIsUnusableIsSaidAgainLast) {
  const std::string problem = "COM1 (/dev/x): cannot open: No such file";
  const std::string failed_echo =
      "Command sent to radio = ;Error sending: ;\nRError sending: R\nXError sending: X\n"
      ";Error sending: ;\n";
  const struct {
    std::vector<std::string_view> words;
    const char* input;
    int reports;  // how many times the reason is given
  } cases[] = {
      {{}, "1 2\n", 2},          // the port asked for, then the menu
      {{"1"}, "2\n", 2},         // the menu
      {{"1"}, "99\n1\n2\n", 2},  // the help page and the menu again
      {{"1", "2"}, "", 1},       // no menu: the report is still on the screen
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with(c.words, c.input, "cannot open: No such file");
    EXPECT_EQ(o.status, exit_failed) << c.input;
    std::string expected;
    for (int i = 0; i < c.reports; ++i) expected += problem + "\n";
    EXPECT_EQ(o.errors, expected) << c.input;
    // Every character failed (the order of the two streams is checked on a
    // real terminal, end to end).
    ASSERT_GE(o.output.size(), failed_echo.size());
    EXPECT_EQ(o.output.substr(o.output.size() - failed_echo.size()), failed_echo) << c.input;
  }
}

}  // namespace
}  // namespace zorvik::run
