#include "run/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run/run.h"

namespace zorvik::run {
namespace {

// A console whose input has already ended; it records what the program
// writes and how often it asks for input.
class FakeTerminal final : public console::Terminal {
 public:
  void write(std::string_view text) override { out.append(text); }
  void clear() override {}
  void report(std::string_view line) override {
    err.append(line);
    err += '\n';
  }
  int read_char() override {
    ++reads;
    return end_of_input;
  }

  std::string out;
  std::string err;
  int reads = 0;
};

// A serial service whose port always works; it records which ports were set
// up and what was sent.
class FakeSerialService final : public serial::SerialService {
 public:
  std::string initialise(int port, std::uint8_t) override {
    initialised_ports.push_back(port);
    return {};
  }
  serial::LineStatus send(std::uint8_t ch) override {
    sent.push_back(static_cast<char>(ch));
    return {serial::LineStatus::transmitter_empty};
  }
  std::uint8_t receive() override { return 0; }
  serial::LineStatus status() override { return {serial::LineStatus::transmitter_empty}; }

  std::vector<int> initialised_ports;
  std::string sent;
};

struct Outcome {
  int status = -1;
  FakeTerminal terminal;
  FakeSerialService serial;
};

void run_words(const std::vector<std::string_view>& words, Outcome& outcome) {
  outcome.status = run(words, outcome.terminal, outcome.serial);
}

std::string usage_of(std::string_view word) {
  Outcome outcome;
  run_words({word}, outcome);
  return outcome.terminal.out;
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
    Outcome outcome;
    run_words({c.word}, outcome);
    EXPECT_EQ(outcome.status, exit_sent) << c.word;
    EXPECT_EQ(outcome.terminal.out.rfind(c.expected_start, 0), 0u) << outcome.terminal.out;
    EXPECT_EQ(outcome.terminal.err, "") << c.word;
    EXPECT_EQ(outcome.terminal.reads, 0) << c.word;
    EXPECT_TRUE(outcome.serial.initialised_ports.empty()) << c.word;
    EXPECT_EQ(outcome.serial.sent, "") << c.word;
  }
  EXPECT_EQ(usage_of("--version"), "ZORVIK 1.1c\n");
  EXPECT_EQ(usage_of("-h"), usage_of("--help"));
}

TEST(Usage, HelpFitsAnEightyColumnScreenAndEndsItsLastLine) {
  const std::string help = usage_of("--help");
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
}

TEST(Usage, TheWordsAmongOthersOrMisspeltAreNumbersLikeAnyWord) {
  const struct {
    std::vector<std::string_view> words;
    int port;
    std::string sent;  // empty: the run went on to the menu and its input ended
  } cases[] = {
      {{"--help", "2"}, 0, ";RX;"},
      {{"1", "--help"}, 1, ";;"},
      {{"1", "-h"}, 1, ";;"},
      {{"3", "--version"}, 3, ";;"},
      {{"--version", "5", "7050"}, 0, ";FA00007050000;"},
      {{"1", "5", "--help"}, 1, ";FA00000000000;"},
      {{"--HELP"}, 0, ""},
      {{"-help"}, 0, ""},
      {{"--help "}, 0, ""},
      {{"-v"}, 0, ""},
  };
  for (const auto& c : cases) {
    Outcome outcome;
    run_words(c.words, outcome);
    const std::string context =
        std::string(c.words[0]) + " ... (" + std::to_string(c.words.size()) + " words)";
    EXPECT_EQ(outcome.serial.initialised_ports, std::vector<int>{c.port}) << context;
    EXPECT_EQ(outcome.serial.sent, c.sent) << context;
    EXPECT_EQ(outcome.terminal.out.find("Usage:"), std::string::npos) << context;
    EXPECT_EQ(outcome.terminal.out.find("ZORVIK 1.1c\n"), std::string::npos) << context;
    if (c.sent.empty()) {
      EXPECT_EQ(outcome.status, exit_failed) << context;
      EXPECT_NE(outcome.terminal.out.find("Make your selection: "), std::string::npos) << context;
    } else {
      EXPECT_EQ(outcome.status, exit_sent) << context;
      EXPECT_EQ(outcome.terminal.out, "Command sent to radio = " + c.sent) << context;
    }
  }
}

}  // namespace
}  // namespace zorvik::run
