/*
 * Runs the whole program against a fake terminal and a fake serial service to check the help and
 * version words and what the help text promises. run_with gives each run its own fakes and copies
 * what they saw into a RunRecord for the tests to compare. The words alone must answer and touch
 * nothing, while the same words among others, or misspelt, must be read as ordinary numbers. Other
 * tests hold the help to its layout, its key lines and the port numbers a run really takes.
 */
#include "run/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/fake_terminal.h"
#include "run/run.h"
#include "serial/fake_serial_service.h"

namespace zorvik::run {
namespace {

// Replies that would answer the port prompt, the menu and a frequency, should
// the run ask for them.
constexpr const char* replies = "1 5 7050\n";

// The fields are filled by position from the braces in run_with, so their order must match the
// list there.
struct RunRecord {
  int status;
  std::string output;
  std::string errors;
  std::string unread;  // what the run left of `replies`
  std::string sent;
  int port;  // the port that was set up; -1 when none was
};

RunRecord run_with(const std::vector<std::string_view>& words, std::string input = replies) {
  console::FakeTerminal terminal(std::move(input));
  serial::FakeSerialService serial;
  // The run must be over before the fakes are read: the return list copies what it left in them.
  const int status = run(words, terminal, serial);
  return {status,           terminal.output,          terminal.errors, terminal.unread(),
          serial.line.sent, serial.line.opened_number};
}

TEST(Usage, HelpAndVersionAloneAnswerWithoutTouchingPortOrInput) {
  const struct {
    std::string_view word;
    std::string expected_start;
  } cases[] = {
      {"--help", "Usage: zorvik [port [command [param1 [param2 [param3]]]]]\n"},
      {"-h", "Usage: zorvik [port [command [param1 [param2 [param3]]]]]\n"},
      {"--version", "ZORVIK 1.1c\n"},
  };
  for (const auto& c : cases) {
    const RunRecord o = run_with({c.word});
    EXPECT_EQ(o.status, exit_sent) << c.word;
    // rfind from position 0 can match only at the start, so this means "begins with".
    EXPECT_EQ(o.output.rfind(c.expected_start, 0), 0u) << o.output;
    EXPECT_EQ(o.errors, "") << c.word;
    // Input left whole shows that no prompt took an answer from it.
    EXPECT_EQ(o.unread, replies) << c.word;
    EXPECT_EQ(o.port, -1) << c.word;
    EXPECT_EQ(o.sent, "") << c.word;
  }
  EXPECT_EQ(run_with({"--version"}).output, "ZORVIK 1.1c\n");
  EXPECT_EQ(run_with({"-h"}).output, run_with({"--help"}).output);
}

TEST(Usage, HelpNamesTheNetworkFormsOfAPort) {
  const std::string help = run_with({"--help"}).output;
  for (const char* form : {"socket://HOST:PORT", "rfc2217://HOST:PORT", "rigctld://HOST:PORT"}) {
    EXPECT_NE(help.find(form), std::string::npos) << form;
  }
}

TEST(Usage, HelpFitsAnEightyColumnScreenAndEndsItsLastLine) {
  const std::string help = run_with({"--help"}).output;
  // Checked first, and fatally, because back() on an empty string is undefined.
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  // getline drops the line breaks, so each size counts the text alone; a missing last break would
  // go unseen here, hence the check above.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(Usage, AsAFrequencyTheWordIsNoNumberAndNothingIsSent) {
  // The word stands where the frequency belongs, so it is judged as a value and refused by name.
  const RunRecord o = run_with({"1", "5", "--help"});
  EXPECT_EQ(o.status, exit_failed);
  EXPECT_EQ(o.sent, "");
  EXPECT_EQ(o.output.find("Usage:"), std::string::npos);
  EXPECT_EQ(o.errors, "frequency \"--help\" is not a number; nothing sent to the radio\n");
}

TEST(Usage, HelpNamesTheConfirmationStrictRunsAndEveryExitStatus) {
  const std::string help = run_with({"--help"}).output;
  // Each string ends in its line break, so rewrapping the summary can fail here as rewording does.
  for (const char* line : {
           "With ZORVIK_CONFIRM=1 it then asks the radio whether it did what was sent;\n",
           "ZORVIK_TRACE=1 writes every byte sent and received to standard error.\n",
           "With ZORVIK_STRICT=1 every warning is a refusal: use it in scripts.\n",
           "       zorvik --status n            print the radio's status on COM n\n",
           "Exit status: 0 sent; 1 failed (a character not sent, the port unusable,\n",
           "input ended, a value unusable or refused); 2 no command of that number;\n",
           "3 sent, but not confirmed (ZORVIK_CONFIRM=1) or not known to have reached\n",
           "the radio (a network port), or no status read (--status).\n",
       }) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
}

TEST(Usage, TheWordsAmongOthersOrMisspeltAreNumbersLikeAnyWord) {
  // Read as a port, these words count as 0 and nothing goes out; read as a command after a real
  // port, they give the text ";;", which is sent.
  const struct {
    std::vector<std::string_view> words;
    int port;          // 0 names no port: the text is built, and fails whole
    std::string sent;  // empty: the run went on to the menu and its input ended
  } cases[] = {
      {{"--help", "2"}, 0, ";RX;"},
      {{"1", "--help"}, 1, ";;"},
      {{"1", "-h"}, 1, ";;"},
      {{"3", "--version"}, 3, ";;"},
      {{"--version", "5", "7050"}, 0, ";FA00007050000;"},
      {{"--HELP"}, 0, ""},
      {{"-help"}, 0, ""},
      {{"--help "}, 0, ""},
      {{"-v"}, 0, ""},
  };
  for (const auto& c : cases) {
    // Without a command word the run asks for one; the empty input ends it at the menu, where
    // `replies` would have answered.
    const RunRecord o = run_with(c.words, c.sent.empty() ? "" : replies);
    const std::string context =
        std::string(c.words[0]) + " ... (" + std::to_string(c.words.size()) + " words)";
    EXPECT_EQ(o.output.find("Usage:"), std::string::npos) << context;
    EXPECT_EQ(o.output.find("ZORVIK 1.1c\n"), std::string::npos) << context;
    if (c.port == 0) {
      // Read as port 0, which names no port: said so, and nothing goes.
      EXPECT_NE(o.errors.find("COM0 names no serial port\n"), std::string::npos) << context;
      EXPECT_EQ(o.port, -1) << context;
      EXPECT_EQ(o.sent, "") << context;
      EXPECT_EQ(o.status, exit_failed) << context;
      // Port 0 fails at the first character: for "--help 2" the output begins "Command sent to
      // radio = ;Error sending: " although the text built was ";RX;".
      const std::string failed =
          "Command sent to radio = " + c.sent.substr(0, 1) + "Error sending: ";
      if (!c.sent.empty()) {
        EXPECT_EQ(o.output.rfind(failed, 0), 0u) << context;
      }
    } else {
      EXPECT_EQ(o.port, c.port) << context;
      EXPECT_EQ(o.sent, c.sent) << context;
    }
    if (c.sent.empty()) {
      EXPECT_EQ(o.status, exit_failed) << context;
      EXPECT_NE(o.output.find("Make your selection: "), std::string::npos) << context;
    } else if (c.port != 0) {
      EXPECT_EQ(o.status, exit_sent) << context;
      EXPECT_EQ(o.output, "Command sent to radio = " + c.sent) << context;
    }
  }
}

// The summary's word on ports is what the run does: a port number on the
// command line is used as given, beyond 4 too, while the prompt takes 1 to 4.
TEST(Usage, HelpSaysWhatPortNumbersTheRunTakes) {
  const std::string help = run_with({"--help"}).output;
  EXPECT_EQ(help.find("COM port 1-4"), std::string::npos) << help;
  for (const char* phrase : {"COM port n", "Any port number n from 1 up works",
                             "(the port prompt offers 1-4)", "ZORVIK_COMn"}) {
    EXPECT_NE(help.find(phrase), std::string::npos) << phrase;
  }
  // Numbers on both sides of the prompt's limit of 4: each must open exactly the port it names and
  // send command 2.
  for (const int port : {1, 4, 5, 7, 12, 99}) {
    const std::string word = std::to_string(port);
    const RunRecord o = run_with({word, "2"});
    EXPECT_EQ(o.port, port) << word;
    EXPECT_EQ(o.sent, ";RX;") << word;
    EXPECT_EQ(o.status, exit_sent) << word;
  }
  // At the prompt 5 and 7 are refused and asked again; 4 is taken.
  const RunRecord asked = run_with({}, "5\n7\n4\n2\n");
  EXPECT_EQ(asked.port, 4);
  // The 2 left in the input after the port is taken as the command.
  EXPECT_EQ(asked.sent, ";RX;");
  std::size_t prompts = 0;
  // Searching on from one past each match counts every prompt: the first, one after 5 and one
  // after 7, three in all.
  for (std::size_t at = asked.output.find("Enter COM port # 1-4: "); at != std::string::npos;
       at = asked.output.find("Enter COM port # 1-4: ", at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 3u) << asked.output;
}

}  // namespace
}  // namespace zorvik::run
