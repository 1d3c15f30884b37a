// End-to-end: device faults a pseudo-terminal cannot show by itself, made
// to happen. The termios recorder (termios_record.cpp) preloaded into the
// built zorvik makes the output queue stick, or the line settings be
// refused; a radio played by the test answers with garbled frames.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct PreloadedRun {
  ChildResult result;
  std::string output_calls;  // "tcdrain\n", "tcflush output\n", as the program made them
  long long took_ms;
};

// zorvik `words` on `radio` with the recorder preloaded and `extra` set.
PreloadedRun run_preloaded(const PseudoTerminal& radio, const std::vector<std::string>& words,
                           const Environment& extra) {
  ScratchDirectory scratch;
  ChildOptions options;
  options.args = words;
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.environment = {
      {"ZORVIK_COM1", radio.path()},
      {"LD_PRELOAD", ZORVIK_TERMIOS_RECORD},
      {"TERMIOS_RECORD", scratch.path() + "/termios"},
      {"TERMIOS_RECORD_OUTPUT", scratch.path() + "/output"},
      // A sanitized build wants its runtime first; the recorder comes first.
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
  };
  options.environment.insert(options.environment.end(), extra.begin(), extra.end());
  const auto started = std::chrono::steady_clock::now();
  PreloadedRun run;
  run.result = run_child(zorvik_binary(), options);
  run.took_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started)
                    .count();
  run.output_calls = file_contents(scratch.path() + "/output");
  return run;
}

// An output queue that never empties (a device whose line has stopped, as
// a pseudo-terminal never reports): the run waits for it within its bounds
// and no longer, says so, and discards it on closing rather than wait for
// it; a queue that empties is waited for with tcdrain and never discarded.
TEST(DeviceFaults, AnOutputQueueThatNeverEmptiesIsWaitedForWithinItsBoundsThenDiscarded) {
  const struct {
    const char* what;
    Environment environment;
    int status;
    std::string out;
    std::string reason;  // after "cannot send: "; "" for none
    std::string output_calls;
  } cases[] = {
      {"stuck once the whole text is in it",
       {{"TERMIOS_RECORD_QUEUE_AFTER", "4"}},
       1,
       "Command sent to radio = ;RX;",
       "the output did not drain within 2009 ms",
       "tcflush output\n"},
      {"stuck after two characters",
       {{"TERMIOS_RECORD_QUEUE_AFTER", "2"}},
       1,
       "Command sent to radio = ;RXError sending: X\n;Error sending: ;\n",
       "timed out after 2009 ms (the port is not taking characters)",
       "tcflush output\n"},
      {"stuck, with hardware flow control and CTS low",
       {{"TERMIOS_RECORD_QUEUE_AFTER", "4"},
        {"TERMIOS_RECORD_CTS_LOW", "1"},
        {"ZORVIK_COM1_LINE", "4800,rtscts"}},
       1,
       "Command sent to radio = ;RX;",
       "the radio is not ready to receive (CTS is low): check the handshake wiring, or leave "
       "rtscts out",
       "tcflush output\n"},
      {"a queue that empties", {}, 0, "Command sent to radio = ;RX;", "", "tcdrain\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal radio;
    const PreloadedRun run = run_preloaded(radio, {"1", "2"}, c.environment);
    EXPECT_FALSE(run.result.timed_out);
    EXPECT_EQ(run.result.exit_status, c.status) << how_it_ended(run.result);
    EXPECT_EQ(run.result.out.rfind(c.out, 0), 0u) << run.result.out;
    EXPECT_EQ(run.result.err, c.reason.empty() ? std::string()
                                               : "zorvik: COM1 (" + radio.path() +
                                                     "): cannot send: " + c.reason + "\n");
    EXPECT_EQ(run.output_calls, c.output_calls);
    EXPECT_EQ(radio.received(), c.status == 0                             ? ";RX;"
                                : c.out == "Command sent to radio = ;RX;" ? ";RX;"
                                                                          : ";R");
    if (c.status != 0) {
      // The send bound, then the bound on closing, each waited out: never
      // the system's own 30 s for a queue that will not empty.
      EXPECT_GE(run.took_ms, 3900);
      EXPECT_LT(run.took_ms, 15000);
    }
  }
}

// A device that refuses the line, or takes all of it but the speed: the
// run says so, naming what was asked where a setting asked for it, and
// sends nothing.
TEST(DeviceFaults, ADeviceThatRefusesTheLineSettingsSendsNothing) {
  const struct {
    const char* what;
    Environment environment;
    std::string reason;  // after "COM1 (path): "
  } cases[] = {
      {"tcsetattr fails",
       {{"TERMIOS_RECORD_REFUSE", "EIO"}},
       "cannot set the line up: Input/output error"},
      {"tcsetattr fails, a line asked for",
       {{"TERMIOS_RECORD_REFUSE", "EINVAL"}, {"ZORVIK_COM1_LINE", "9600"}},
       "cannot set the line to ZORVIK_COM1_LINE=9600,8N1: Invalid argument"},
      {"the speed is not taken",
       {{"TERMIOS_RECORD_KEEP_SPEED", "1"}, {"ZORVIK_COM1_LINE", "1200"}},
       "cannot set the line to ZORVIK_COM1_LINE=1200,8N1: Invalid argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal radio;
    const PreloadedRun run = run_preloaded(radio, {"1", "5", "14111.510"}, c.environment);
    EXPECT_EQ(run.result.exit_status, 1) << how_it_ended(run.result);
    EXPECT_EQ(run.result.err, "zorvik: COM1 (" + radio.path() + "): " + c.reason + "\n");
    EXPECT_EQ(radio.received(), "");
  }
}

// A radio played by the test: answers ID; and IF; as a TS-440 does, and
// FA; with `garbled`, until stopped.
class GarblingRadio {
 public:
  GarblingRadio(PseudoTerminal& line, std::string garbled)
      : line_(line), garbled_(std::move(garbled)), thread_([this] { serve(); }) {}
  ~GarblingRadio() {
    stop_ = true;
    thread_.join();
  }
  GarblingRadio(const GarblingRadio&) = delete;
  GarblingRadio& operator=(const GarblingRadio&) = delete;

 private:
  void serve() {
    std::string pending;
    while (!stop_) {
      pollfd p{line_.master(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(line_.master(), buffer, sizeof buffer);
      if (n <= 0) continue;
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find(';')) != std::string::npos;) {
        const std::string frame = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (frame == "ID") line_.send("ID004;");
        if (frame == "IF") line_.send("IF00014000000     +00000000002000    ;");
        if (frame == "FA") line_.send(garbled_);
      }
    }
  }

  PseudoTerminal& line_;
  std::string garbled_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A garbled answer confirms nothing, and the trace shows it with every
// byte that is not a printable character escaped: it can neither break a
// line of the report nor drive the terminal.
TEST(DeviceFaults, AGarbledAnswerIsShownEscapedAndConfirmsNothing) {
  const struct {
    std::string answer;
    std::string shown;
  } cases[] = {
      {"FA000\x1b[2J14\a\xff"
       "11510;",
       "FA000\\x1B[2J14\\x07\\xFF11510;"},
      {std::string("FA\"\\\r\n\0;", 8), "FA\\\"\\\\\\x0D\\x0A\\x00;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    PseudoTerminal line;
    ChildResult result;
    {
      GarblingRadio radio(line, c.answer);
      ChildOptions options;
      options.args = {"1", "5", "14111.510"};
      options.environment = {
          {"ZORVIK_COM1", line.path()}, {"ZORVIK_CONFIRM", "1"}, {"ZORVIK_TRACE", "1"}};
      result = run_child(zorvik_binary(), options);
    }
    EXPECT_EQ(result.exit_status, 3) << how_it_ended(result) << "\n" << result.err;
    EXPECT_NE(result.err.find(" ms received \"" + c.shown + "\"\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("zorvik: COM1 (" + line.path() + "): not confirmed: "),
              std::string::npos)
        << result.err;
    for (const char ch : result.err) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(ch == '\n' || (byte >= 0x20 && byte < 0x7f)) << "byte " << int(byte);
    }
  }
}

}  // namespace
}  // namespace zorvik::test_support
