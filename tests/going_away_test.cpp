// End-to-end: either end of a run going away while a command is on its way.
// A caller that stops reading standard output must not cut the command short;
// a radio interface that hangs up (unplugged) makes the characters that have
// not gone yet fail, each reported, and the run ends with status 1 at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"

namespace zorvik::test_support {
namespace {

const std::string shown = "Command sent to radio = ";

TEST(OutputGone, TheWholeCommandStillReachesTheRadio) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string text;
  } cases[] = {
      {{"1", "5", "14111.510"}, "", ";FA00014111510;"},
      {{"1", "13", "9", "14111.510", "1"}, "", ";FN0;MW0 090001411151010    ;FN2;MC009;"},
      // By hand: the port, the menu and the frequency prompt all write to
      // the closed output before anything is sent.
      {{}, "1\n5\n14111.510\n", ";FA00014111510;"},
  };
  for (const auto& c : cases) {
    PseudoTerminal radio;
    ChildOptions options;
    options.args = c.args;
    options.input = c.input;
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    options.close_output_early = true;
    const ChildResult result = run_child(zorvik_binary(), options);
    const std::string label =
        "input '" + c.input + "', " + std::to_string(c.args.size()) + " words";
    EXPECT_FALSE(result.timed_out) << label;
    EXPECT_EQ(result.signal, 0) << label;  // no SIGPIPE
    EXPECT_EQ(result.exit_status, 0) << label << "\n" << result.err;
    EXPECT_EQ(radio.received(), c.text) << label;
  }
}

// A radio interface that is gone before the run (unplugged): the port cannot
// be used, and every character fails at once. The radio hanging up while a
// command waits on it is in whole_or_nothing_test.cpp: the run no longer
// waits for its own echo, so a stalled line is what holds it there.
TEST(RadioGone, TheCharactersLeftFailEachReportedAndTheRunEnds) {
  const struct {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"1", "5", "14111.510"}, ";FA00014111510;"},
      {{"1", "13", "9", "14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;"},
  };
  for (const auto& c : cases) {
    PseudoTerminal radio;
    radio.hang_up();
    ChildOptions options;
    options.args = c.args;
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    options.streams[0] = Stream::null;
    const ChildResult result = run_child(zorvik_binary(), options);
    const std::string label = c.text + " hung up before the run";

    // Within the time limit: a hung-up line fails at once, never by waiting
    // out a bound.
    EXPECT_FALSE(result.timed_out) << label;
    EXPECT_EQ(result.signal, 0) << label;
    EXPECT_EQ(result.exit_status, 1) << label;

    std::string expected = shown;
    for (char ch : c.text) {
      expected += ch;
      expected += "Error sending: ";
      expected += ch;
      expected += '\n';
    }
    EXPECT_EQ(result.out, expected) << label;
    // A port that could not even be opened says so.
    EXPECT_NE(result.err.find("COM1"), std::string::npos) << label;
  }
}

// Runs zorvik with COM1 on `device` and standard input, output and error
// each on /dev/null, except those in `closed`, which it starts without.
// Returns the exit status, or -1 when it did not exit by itself within 20 s.
int run_with_streams_closed(const std::vector<std::string>& args, const std::string& device,
                            const std::vector<int>& closed) {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", device}};
  options.streams = {Stream::null, Stream::null, Stream::null};
  for (int fd : closed) options.streams.at(static_cast<std::size_t>(fd)) = Stream::closed;
  const ChildResult result = run_child(zorvik_binary(), options);
  return result.timed_out ? -1 : result.exit_status;
}

// A program started with a standard stream closed (`zorvik 1 2 >&-`, or by
// a daemon that closed its own) gets the port on that stream's number; the
// echo, a prompt's reply or a report must never go to the radio.
TEST(ClosedStandardStreams, NeverTakeTheRadiosPlace) {
  const std::string text = ";FA00014111510;";
  const struct {
    std::vector<std::string> args;
    std::vector<int> closed;
    int status;
    std::string received;
  } cases[] = {
      {{"1", "5", "14111.510"}, {0}, 0, text},
      {{"1", "5", "14111.510"}, {1}, 0, text},  // the echo
      {{"1", "5", "14111.510"}, {2}, 0, text},
      {{"1", "5", "14111.510"}, {0, 1, 2}, 0, text},
      // The frequency prompt: its reply must not come from the radio, which
      // has sent "7050" and a line break (input ended: nothing sent).
      {{"1", "5"}, {0}, 1, ""},
      {{"1", "5"}, {0, 1, 2}, 1, ""},
      {{"1", "5", "1e12"}, {2}, 1, ""},  // the report of an unusable frequency
  };
  for (const auto& c : cases) {
    PseudoTerminal radio;
    {
      // Raw before the radio speaks, so the line does not echo it back.
      const int slave = open(radio.path().c_str(), O_RDWR | O_NOCTTY);
      termios t{};
      tcgetattr(slave, &t);
      cfmakeraw(&t);
      tcsetattr(slave, TCSANOW, &t);
      close(slave);
    }
    radio.send("7050\n");
    std::string label = std::to_string(c.args.size()) + " words, closed:";
    for (int fd : c.closed) label += " " + std::to_string(fd);
    EXPECT_EQ(run_with_streams_closed(c.args, radio.path(), c.closed), c.status) << label;
    EXPECT_EQ(radio.received(), c.received) << label;
  }
}

}  // namespace
}  // namespace zorvik::test_support
