#include "run/run.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"
#include "console/report_line.h"
#include "serial/fake_serial_service.h"

namespace zorvik::run {
namespace {

struct RunRecord {
  int status;
  std::string output;  // standard output, clears shown as <CLEAR>
  std::string errors;
  std::string sent;   // what reached the radio
  int port;           // the port that was set up; -1 when none was
  std::string holds;  // g when the port was let go, h when held again
  std::string calls;  // the port's calls; ! before one made while it was let go
};

RunRecord run_with(std::vector<std::string_view> words, std::string input = {},
                   std::string port_problem = {}, const Settings& settings = {}) {
  console::FakeTerminal terminal(std::move(input));
  serial::FakeSerialService serial;
  serial.device = "/dev/x";
  serial.line.problem = std::move(port_problem);
  const int status = run(words, terminal, serial, settings);
  return {status,           terminal.output,           terminal.errors,
          serial.line.sent, serial.line.opened_number, serial.line.holds,
          serial.line.calls};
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
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
       ";RX;",
       1,
       "warning: command 2 uses no words after its number; \"3\" \"4\" \"5\" \"6\" \"7\" \"8\" "
       "\"9\" \"10\" \"11\" ignored\n"},
      {{"32767", "2"}, ";RX;", 32767},  // the highest port a 16-bit field holds
      // The warnings in the order of the words.
      {{"1", "8", "1x", "2"},
       ";MD1;",
       1,
       "warning: \"1x\" read as 1; \"x\" ignored\n"
       "warning: command 8 uses 1 word after its number; \"2\" ignored\n"},
      {{"1", "8", "-32768"}, ";MD-32768;", 1},
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with(c.words);
    EXPECT_EQ(o.status, exit_sent) << c.sent;
    EXPECT_EQ(o.sent, c.sent);
    EXPECT_EQ(o.output, std::string("Command sent to radio = ") + c.sent);
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.port, c.port) << c.sent;
    EXPECT_EQ(o.holds, "") << "nothing is asked: the port is held throughout";
  }
}

TEST(Run, ACommandNumberOutsideTheTableSaysWhichAndSendsNothing) {
  const struct {
    std::string_view number;
    const char* errors;
  } cases[] = {
      {"99", "command 99 is not a command number (0 to 36); nothing sent to the radio\n"},
      {"-3", "command -3 is not a command number (0 to 36); nothing sent to the radio\n"},
      {"37", "command 37 is not a command number (0 to 36); nothing sent to the radio\n"},
      {"32767", "command 32767 is not a command number (0 to 36); nothing sent to the radio\n"},
      {" 37x",
       "warning: \" 37x\" read as 37; \"x\" ignored\n"
       "command 37 is not a command number (0 to 36); nothing sent to the radio\n"},
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with({"1", c.number});
    EXPECT_EQ(o.status, exit_no_such_command) << c.number;
    EXPECT_EQ(o.output, "") << c.number;
    EXPECT_EQ(o.errors, c.errors) << c.number;
    EXPECT_EQ(o.sent, "") << c.number;
    EXPECT_EQ(o.port, 1) << c.number;  // the port was set up first
  }
}

// A 16-bit field would keep the low bits only: 65539 would be command 3
// (transmit), a channel of 70000 channel 4464. Such numbers are refused with
// their word before anything is opened, asked or sent.
TEST(Run, ANumberBeyondSixteenBitsIsRefusedWithItsWord) {
  const std::string zeros(300, '0');
  const std::string range = "-32768 to 32767";
  const struct {
    std::vector<std::string_view> words;
    std::string input;
    int status;
    std::string errors;
    int port;  // the port set up first, or -1
  } cases[] = {
      {{"1", "65539"},
       "",
       exit_no_such_command,
       "command 65539 is not a command number (0 to 36)",
       -1},
      {{"1", "-32769"},
       "",
       exit_no_such_command,
       "command -32769 is not a command number (0 to 36)",
       -1},
      {{"65537", "2"}, "", exit_failed, "port 65537 is not a port number (1 to 32767)", -1},
      {{"1", "26", "70000"},
       "",
       exit_failed,
       "channel 70000 is not a channel number (" + range + ")",
       1},
      {{"1", "13", "70000", "7050", "1"},
       "",
       exit_failed,
       "channel 70000 is not a channel number (" + range + ")",
       1},
      {{"1", "8", "65538"}, "", exit_failed, "mode 65538 is not a mode number (" + range + ")", 1},
      {{"1", "13", "9", "7050", "-40000"},
       "",
       exit_failed,
       "mode -40000 is not a mode number (" + range + ")",
       1},
      {{"1", "26"},
       "70000\n",
       exit_failed,
       "channel 70000 is not a channel number (" + range + ")",
       1},
      {{"1", "26"},
       "1" + zeros + "\n",
       exit_failed,
       "channel 1" + zeros.substr(0, 39) + "... (301 characters) is not a channel number (" +
           range + ")",
       1},
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with(c.words, c.input);
    const std::string name = c.errors.substr(0, 40);
    EXPECT_EQ(o.status, c.status) << name;
    EXPECT_EQ(o.errors, c.errors + "; nothing sent to the radio\n") << name;
    EXPECT_EQ(o.sent, "") << name;
    EXPECT_EQ(o.output.find("Command sent"), std::string::npos) << name;
    EXPECT_EQ(o.port, c.port) << name;
  }
  // Within 16 bits every number is what it was; leading zeros add nothing.
  const std::string three = zeros + "3";
  EXPECT_EQ(run_with({"1", three}).sent, ";TX;");
  EXPECT_EQ(run_with({"1", "26", "32767"}).sent, ";FN2;MC032767;");
  EXPECT_EQ(run_with({}, zeros + "1\n2\n").sent, ";RX;");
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
    // Let go while the operator is asked, held again for the command.
    EXPECT_EQ(o.holds, "gh") << c.input;
    EXPECT_EQ(o.calls.find('!'), std::string::npos) << o.calls;
  }
}

// The port cannot be held again for the command (another run kept it):
// nothing is sent, and the reason is said like any other port's.
TEST(Run, APortThatCannotBeHeldAgainFailsEveryCharacterAndTheRun) {
  const struct {
    std::vector<std::string_view> words;
    const char* input;
    const char* errors;
  } cases[] = {
      // The menu cleared the screen: said again last, as an unusable port is.
      {{"1"},
       "2\n",
       "COM1 (/dev/x): busy: another program is using the port\n"
       "COM1 (/dev/x): busy: another program is using the port\n"},
      {{"1", "26"}, "7\n", "COM1 (/dev/x): busy: another program is using the port\n"},
  };
  for (const auto& c : cases) {
    console::FakeTerminal terminal(c.input);
    serial::FakeSerialService serial;
    serial.device = "/dev/x";
    serial.line.take_back_problem = "busy: another program is using the port";
    EXPECT_EQ(run(c.words, terminal, serial), exit_failed);
    EXPECT_EQ(serial.line.sent, "");
    EXPECT_EQ(serial.line.calls, "");
    EXPECT_FALSE(serial.line.open);
    EXPECT_EQ(terminal.errors, c.errors);
    EXPECT_NE(terminal.output.find("Command sent to radio = ;Error sending: ;\n"),
              std::string::npos);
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
  // A number of any length is read whole; the frequency is what its digits say.
  const std::string zeros(300, '0');
  EXPECT_EQ(run_with({"1", "5", zeros + "7050"}).sent, ";FA00007050000;");
  // Its report quotes it as the report cuts a long word, and the line holds
  // no more of it than that.
  EXPECT_EQ(console::report_line(run_with({"1", "5", std::string(300, '1')}).errors),
            console::report_line("frequency " + std::string(300, '1') +
                                 " kHz does not fit the radio's eleven-digit field; nothing sent "
                                 "to the radio\n"));
  EXPECT_LT(run_with({"1", "5", std::string(100000, '1')}).errors.size(), 200u);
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

TEST(Run, StatusTakesAPortNumberOfDigitsAlone) {
  for (const char* word : {"0", "", "x", "+1", "-1", " 1", "1 ", "1x", "32768", "99999999999"}) {
    const RunRecord o = run_with({"--status", word});
    EXPECT_EQ(o.status, exit_failed) << word;
    EXPECT_EQ(o.errors,
              "--status takes a port number from 1 up, not \"" + std::string(word) + "\"\n");
    EXPECT_EQ(o.port, -1) << word;
  }
  const struct {
    const char* word;
    int port;
  } taken[] = {{"1", 1}, {"007", 7}, {"32767", 32767}};
  for (const auto& c : taken) {
    const RunRecord o = run_with({"--status", c.word});
    EXPECT_EQ(o.port, c.port) << c.word;
    EXPECT_EQ(o.errors.find("--status takes"), std::string::npos) << c.word;
  }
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

TEST(Run, TheReasonAPortIsUnusableIsSaidAboveTheMenuAndAgainLast) {
  const std::string problem = "COM1 (/dev/x): cannot open: No such file";
  const std::string failed_echo =
      "Command sent to radio = ;Error sending: ;\nRError sending: R\nXError sending: X\n"
      ";Error sending: ;\n";
  const struct {
    std::vector<std::string_view> words;
    const char* input;
    int reports;  // how many times the reason is given
  } cases[] = {
      // Once the port is known, after each clear of the menu, and last.
      {{}, "1 2\n", 3},          // the port asked for, then the menu
      {{"1"}, "2\n", 3},         // the menu
      {{"1"}, "99\n1\n2\n", 4},  // the help page and the menu again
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

namespace zorvik::run {
namespace {

// With ZORVIK_STRICT=1 every warning is a refusal: the warning, then one line
// that says nothing was sent, status 1, and nothing opened or asked after it.
// The settings of an environment that holds only `name`=`value` (or
// nothing, with a null value).
Settings settings_with(const char* name, const char* value) {
  if (value == nullptr) return read_settings({}, false);
  return read_settings({{name, value}}, false);
}

TEST(Run, StrictMakesEveryWarningARefusal) {
  const Settings strict = settings_with("ZORVIK_STRICT", "1");
  const std::string refusal =
      "ZORVIK_STRICT=1 makes a warning a refusal; nothing sent to the radio\n";
  const struct {
    std::vector<std::string_view> words;
    std::string errors;
    int port;  // the port set up first, or -1
  } cases[] = {
      {{"1", "5", "14111,510"}, "warning: \"14111,510\" read as 14111; \",510\" ignored\n", 1},
      {{"1", "5", "14111", "510"},
       "warning: command 5 uses 1 word after its number; \"510\" ignored\n",
       1},
      {{"1", "2", ""}, "warning: command 2 uses no words after its number; \"\" ignored\n", 1},
      {{"1x", "2"}, "warning: \"1x\" read as 1; \"x\" ignored\n", -1},
      {{"1", "RX"}, "warning: \"RX\" read as 0; \"RX\" ignored\n", -1},
      {{"1", "13", "9x", "7050", "1"}, "warning: \"9x\" read as 9; \"x\" ignored\n", 1},
      {{"1", "13", "9", "7050", "1,"}, "warning: \"1,\" read as 1; \",\" ignored\n", 1},
      {{"1", "8", "3rd"}, "warning: \"3rd\" read as 3; \"rd\" ignored\n", 1},
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with(c.words, {}, {}, strict);
    EXPECT_EQ(o.status, exit_failed) << c.errors;
    EXPECT_EQ(o.errors, c.errors + refusal);
    EXPECT_EQ(o.output, "") << c.errors;  // no prompt either
    EXPECT_EQ(o.sent, "") << c.errors;
    EXPECT_EQ(o.port, c.port) << c.errors;
  }
  // A run without a warning is the run it always was; replies at the
  // prompts are not warned about.
  EXPECT_EQ(run_with({"1", "13", "9", "14111.510", "1"}, {}, {}, strict).sent,
            ";FN0;MW0 090001411151010    ;FN2;MC009;");
  const RunRecord asked = run_with({"1", "5"}, "14111,510\n", {}, strict);
  EXPECT_EQ(asked.status, exit_sent);
  EXPECT_EQ(asked.sent, ";FA00014111000;");
  // The warnings of the environment, handed in by the program's entry.
  console::FakeTerminal terminal;
  serial::FakeSerialService serial;
  const std::string warning =
      "warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?";
  const Settings misspelt =
      read_settings({{"ZORVIK_STRICT", "1"}, {"ZORVIK_COM", "/dev/x"}}, false);
  EXPECT_EQ(run({"1", "2"}, terminal, serial, misspelt), exit_failed);
  EXPECT_EQ(terminal.errors, warning + "\n" + refusal);
  EXPECT_EQ(serial.line.opened_number, -1);
}

TEST(Run, StrictOffOrRefusedAsItsValueSays) {
  for (const char* off : {"0", "off", "", static_cast<const char*>(nullptr)}) {
    const RunRecord o =
        run_with({"1", "5", "14111,510"}, {}, {}, settings_with("ZORVIK_STRICT", off));
    EXPECT_EQ(o.status, exit_sent);
    EXPECT_EQ(o.sent, ";FA00014111000;");
  }
  const RunRecord o = run_with({"1", "2"}, {}, {}, settings_with("ZORVIK_STRICT", "strict"));
  EXPECT_EQ(o.status, exit_failed);
  EXPECT_EQ(o.sent, "");
  EXPECT_EQ(o.port, -1);
  EXPECT_EQ(o.errors,
            "ZORVIK_STRICT=strict is neither on (1, yes, true, on) nor off (0, no, false, off); "
            "nothing sent to the radio\n");
}

// ZORVIK_TRACE takes the words the other switches take: on, a run and a
// --status run are traced; a word that is neither on nor off refuses both
// before anything is opened.
TEST(Run, TraceOnOrRefusedAsItsValueSays) {
  for (const char* on : {"1", "yes", "TRUE", "on"}) {
    const RunRecord o = run_with({"1", "2"}, {}, {}, settings_with("ZORVIK_TRACE", on));
    EXPECT_EQ(o.status, exit_sent) << on;
    // The time since the run began is the real clock's: any number of ms.
    ASSERT_EQ(o.errors.substr(0, 6), "trace ") << on;
    const std::size_t digits_end = o.errors.find_first_not_of("0123456789", 6);
    ASSERT_GT(digits_end, 6u) << o.errors;
    ASSERT_NE(digits_end, std::string::npos) << o.errors;
    EXPECT_EQ(o.errors.substr(digits_end), " ms sent \";RX;\"\n") << on;
  }
  for (const char* off : {"0", "no", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(run_with({"1", "2"}, {}, {}, settings_with("ZORVIK_TRACE", off)).errors, "") << off;
  }
  // Every byte, however long a stretch without a blank: a trace line is
  // never cut as a report's long word is.
  console::FakeTerminal terminal;
  serial::FakeSerialService serial;
  serial.device = "/dev/x";
  const std::string answer = "IF" + std::string(150, '0') + "\x01\"\\;";
  serial.line.replies = {{"IF;", answer}};
  run({"--status", "1"}, terminal, serial, settings_with("ZORVIK_TRACE", "on"));
  EXPECT_NE(terminal.errors.find("received \"IF" + std::string(150, '0') + "\\x01\\\"\\\\;\""),
            std::string::npos)
      << terminal.errors;
  // Each trace line, and only those, written whole.
  int trace_lines = 0;
  for (std::size_t at = 0; at < terminal.errors.size(); at = terminal.errors.find('\n', at) + 1) {
    if (terminal.errors.compare(at, 6, "trace ") == 0) ++trace_lines;
  }
  EXPECT_GE(trace_lines, 2);
  EXPECT_EQ(terminal.whole_reports, trace_lines);
  for (const std::vector<std::string_view>& words :
       {std::vector<std::string_view>{"1", "2"}, std::vector<std::string_view>{"--status", "1"}}) {
    const RunRecord o = run_with(words, {}, {}, settings_with("ZORVIK_TRACE", "2"));
    EXPECT_EQ(o.status, exit_failed);
    EXPECT_EQ(o.port, -1);
    EXPECT_EQ(o.errors,
              "ZORVIK_TRACE=2 is neither on (1, yes, true, on) nor off (0, no, false, off); "
              "nothing sent to the radio\n");
  }
}

}  // namespace
}  // namespace zorvik::run
