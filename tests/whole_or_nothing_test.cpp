// End-to-end: a command reaches the radio whole or not at all, within its
// bound, whatever the port, the signals or the resource limits do; and every
// failure says why.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "running_child.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

const std::string& lead = echo_lead;
const std::string memory_write = ";FN0;MW0 090001411151010    ;FN2;MC009;";
const std::vector<std::string> memory_write_words = {"1", "13", "9", "14111.510", "1"};

// What the radio received, without the bytes a stall filled its line with.
std::string without_filler(const std::string& received) {
  std::string kept;
  for (const char c : received) {
    if (c != PseudoTerminal::stall_filler) kept += c;
  }
  return kept;
}

TEST(WholeOrNothing, AStalledPortFailsTheWholeCommandWithinItsBoundAndSaysWhy) {
  PseudoTerminal radio;
  radio.stall();
  ChildOptions options;
  options.args = memory_write_words;
  options.environment = {{"ZORVIK_COM1", radio.path()}};
  RunningChild run(zorvik_binary(), options);
  const ChildResult result = run.finish();
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 1) << how_it_ended(result);
  EXPECT_EQ(result.out, lead + all_failed(memory_write));
  EXPECT_EQ(result.err, "zorvik: COM1 (" + radio.path() +
                            "): cannot send: timed out after 2082 ms (the port is not taking "
                            "characters)\n");
  // The radio, reading again, finds nothing of the command: it was never
  // written, so it cannot arrive late and in pieces.
  EXPECT_EQ(without_filler(radio.received()), "");
}

// A FIFO port with room for exactly `room` bytes: the run writes that many,
// then finds the reader stopped. The reader comes back only after the run
// has given up.
TEST(WholeOrNothing, AReaderThatComesBackPartWayGetsAPrefixNeverAGarbledText) {
  for (const std::size_t room : {std::size_t{1}, std::size_t{8}, std::size_t{20}}) {
    SCOPED_TRACE("room for " + std::to_string(room));
    FilledFifo fifo(room);
    ASSERT_TRUE(fifo.ready());

    ChildOptions options;
    options.args = memory_write_words;
    options.environment = {{"ZORVIK_COM1", fifo.path()}};
    const ChildResult result = run_child(zorvik_binary(), options);

    EXPECT_EQ(result.exit_status, 1) << how_it_ended(result);
    EXPECT_EQ(fifo.read_all(), fifo.fill() + memory_write.substr(0, room));
    EXPECT_EQ(result.out,
              lead + memory_write.substr(0, room) + all_failed(memory_write.substr(room)));
    EXPECT_NE(result.err.find("cannot send: timed out"), std::string::npos) << result.err;
  }
}

// A run stopped part way (SIGSTOP) and continued after its deadline finds
// the port ready, but what is left of the text would reach the radio late:
// none of it is written. The FIFO port has room for `room` bytes; the run
// is stopped once they are in, and the reader takes them meanwhile.
TEST(WholeOrNothing, ARunContinuedAfterItsDeadlineSendsNoMoreOfTheText) {
  constexpr std::size_t room = 8;
  FilledFifo fifo(room);
  ASSERT_TRUE(fifo.ready());

  ChildOptions options;
  options.args = memory_write_words;
  options.environment = {{"ZORVIK_COM1", fifo.path()}};
  RunningChild run(zorvik_binary(), options);
  ASSERT_TRUE(run.wait_for(lead, 10000));
  // Until the pipe is full: the run is then waiting for room.
  for (const long long end = now_ms() + 10000;
       fifo.queued() < FilledFifo::page && now_ms() < end;) {
    usleep(1000);
  }
  ASSERT_EQ(fifo.queued(), FilledFifo::page);
  // Stopped before the pipe is read: a run that still ran as the reader
  // made room could send more before the stop took hold.
  ASSERT_TRUE(run.stop(10000));
  const std::string before = fifo.read_all();
  // Well past the deadline of 2082 ms from the start of the text.
  usleep(3000 * 1000);
  run.signal(SIGCONT);
  const ChildResult result = run.finish();
  const std::string after = fifo.read_all();
  EXPECT_EQ(before, fifo.fill() + memory_write.substr(0, room));
  EXPECT_EQ(after, "") << "sent after the deadline";
  EXPECT_EQ(result.exit_status, 1) << how_it_ended(result);
  EXPECT_EQ(result.out,
            lead + memory_write.substr(0, room) + all_failed(memory_write.substr(room)));
  EXPECT_EQ(result.err.rfind(
                "zorvik: COM1 (" + fifo.path() + "): cannot send: timed out after 2082 ms", 0),
            0u)
      << result.err;
}

TEST(WholeOrNothing, ASignalMidCommandWaitsUntilTheCommandIsWholeThenEndsTheRun) {
  for (const int signal :
       {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM, SIGXCPU,
        // Also what the system sends on a closed pipe or past a file-size
        // limit, which must only fail that write; sent by another process
        // they end the run like the rest.
        SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    PseudoTerminal radio;
    radio.stall();
    ChildOptions options;
    options.args = memory_write_words;
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    RunningChild run(zorvik_binary(), options);
    // The lead is shown once the hold is in force, just before the first
    // character: the run is then waiting for the stalled line.
    ASSERT_TRUE(run.wait_for(lead, 10000));
    run.signal(signal);
    // The radio reads again: the rest of the command can go.
    const std::string received = without_filler(radio.received(300));
    const ChildResult result = run.finish();
    EXPECT_EQ(received + without_filler(radio.received()), memory_write);
    EXPECT_EQ(result.signal, signal) << how_it_ended(result) << "\n" << result.err;
    EXPECT_EQ(result.out, lead + memory_write);
  }
}

// A held signal ends the run within 5 s at every speed a line is set to:
// the confirmation that follows a text stops at the end of the wait it is
// in, with nothing more asked. The radio is silent, so without that the
// queries would wait out every attempt (6.0 s at 171 baud, the slowest).
TEST(WholeOrNothing, ASignalDuringAConfirmationEndsTheRunWithinFiveSeconds) {
  for (const char* line : {"171", "171,8E2", "300", "4800"}) {
    SCOPED_TRACE(line);
    PseudoTerminal radio;  // nothing ever answers
    ChildOptions options;
    options.args = {"1", "5", "14111.510"};
    options.environment = {
        {"ZORVIK_COM1", radio.path()}, {"ZORVIK_COM1_LINE", line}, {"ZORVIK_CONFIRM", "1"}};
    const long long start = now_ms();
    RunningChild run(zorvik_binary(), options);
    // The radio's identity is asked first, and answered; then the query
    // after the text has come: the run waits for its answer, the longest
    // wait a confirmation has (3.0 s at 171 baud; 3.5 s in 8E2).
    std::string received;
    bool identified = false;
    for (const long long end = now_ms() + 10000;
         received.find(";FA00014111510;FA;") == std::string::npos && now_ms() < end;) {
      received += radio.received(1);
      if (!identified && received == "ID;") {
        radio.send("ID004;");
        identified = true;
      }
    }
    ASSERT_EQ(received, "ID;;FA00014111510;FA;");
    const long long at = std::max(now_ms(), start + 300);
    usleep(static_cast<useconds_t>((at - now_ms()) * 1000));
    run.signal(SIGTERM);
    const ChildResult result = run.finish(20000);
    const long long ended = now_ms() - at;
    EXPECT_EQ(result.signal, SIGTERM) << how_it_ended(result) << "\n" << result.err;
    EXPECT_LE(ended, 5000) << "ms from the signal to the end of the run";
    EXPECT_EQ(result.out, lead + ";FA00014111510;");
    EXPECT_EQ(result.err.find("nothing more was asked"), result.err.rfind("nothing more was asked"))
        << result.err;
    // The query in progress when the signal came is not asked again.
    EXPECT_EQ(radio.received(), "");
    std::cout << line << ": the run ended " << ended << " ms after SIGTERM\n";
  }
}

// Before anything is on its way (at the menu) nothing is held: a signal
// ends the run at once, SIGPIPE and SIGXFSZ sent by another process too.
TEST(WholeOrNothing, ASignalAtTheMenuEndsTheRunAtOnce) {
  for (const int signal : {SIGTERM, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    PseudoTerminal radio;
    ChildOptions options;
    options.args = {"1"};
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    options.keep_input_open = true;
    RunningChild run(zorvik_binary(), options);
    ASSERT_TRUE(run.wait_for("Make your selection: ", 10000));
    run.signal(signal);
    const ChildResult result = run.finish(5000);
    EXPECT_EQ(result.signal, signal) << how_it_ended(result);
    EXPECT_EQ(radio.received(), "");
  }
}

TEST(WholeOrNothing, AFileSizeLimitFailsTheWriteInsteadOfEndingTheRun) {
  const ScratchDirectory dir;
  const std::string file = dir.path() + "/radio.txt";
  write_file(file, "");
  ChildOptions options;
  options.args = {"1", "5", "14111.510"};
  options.environment = {{"ZORVIK_COM1", file}};
  options.file_size_limit = 4;
  RunningChild run(zorvik_binary(), options);
  const ChildResult result = run.finish();
  EXPECT_EQ(result.signal, 0) << how_it_ended(result);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(file_contents(file), ";FA0");
  EXPECT_EQ(result.out, lead + ";FA0" + all_failed("0014111510;"));
  EXPECT_EQ(result.err, "zorvik: COM1 (" + file + "): cannot send: File too large\n");
}

TEST(WholeOrNothing, AWriteErrorIsReportedWithItsReason) {
  ChildOptions options;
  options.args = {"1", "2"};
  options.environment = {{"ZORVIK_COM1", "/dev/full"}};
  const ChildResult result = run_child(zorvik_binary(), options);
  EXPECT_EQ(result.exit_status, 1) << how_it_ended(result);
  EXPECT_EQ(result.out, lead + all_failed(";RX;"));
  EXPECT_EQ(result.err, "zorvik: COM1 (/dev/full): cannot send: No space left on device\n");
}

TEST(WholeOrNothing, ARadioThatHangsUpMidCommandFailsTheRestAndSaysSo) {
  PseudoTerminal radio;
  radio.stall();
  ChildOptions options;
  options.args = memory_write_words;
  options.environment = {{"ZORVIK_COM1", radio.path()}};
  RunningChild run(zorvik_binary(), options);
  ASSERT_TRUE(run.wait_for(lead, 10000));
  radio.hang_up();
  const ChildResult result = run.finish();
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 1) << how_it_ended(result);
  EXPECT_EQ(result.out, lead + all_failed(memory_write));
  EXPECT_EQ(result.err, "zorvik: COM1 (" + radio.path() + "): cannot send: the line hung up\n");
}

// A run that holds the radio's terminal at `path` for a while once its
// command has gone: the radio's identity asked twice (ZORVIK_CONFIRM=1), as
// nothing answers, ";RX;", then the confirmation, which a radio that never
// answers keeps asking for over a second. With `args`
// {"1"} it first waits at the menu for its input.
ChildOptions confirming_run(const std::string& path, std::vector<std::string> args = {"1", "2"}) {
  ChildOptions options;
  options.args = std::move(args);
  options.environment = {{"ZORVIK_COM1", path}, {"ZORVIK_CONFIRM", "1"}};
  options.keep_input_open = true;
  return options;
}

// Whether `received` is the first run's `first` text and its queries, then
// the second run's `second` text whole, after all of them.
::testing::AssertionResult one_after_the_other(const std::string& received,
                                               const std::string& first,
                                               const std::string& second) {
  if (received.rfind(first, 0) != 0 || received.size() < first.size() + second.size() ||
      received.find(second) != received.size() - second.size()) {
    return ::testing::AssertionFailure() << "not one after the other: " << received;
  }
  return ::testing::AssertionSuccess();
}

// Run A holds the radio's terminal by its own name while its command is on
// its way and confirmed; run B names the same terminal as /dev/tty. B must
// wait for A.
TEST(OneLockPerDevice, TwoNamesForOneTerminalNeverInterleave) {
  PseudoTerminal radio;
  RunningChild a(zorvik_binary(), confirming_run(radio.path()));
  ASSERT_TRUE(a.wait_for(lead + ";RX;", 10000));

  ChildOptions second;
  second.args = {"1", "5", "14111.510"};
  second.environment = {{"ZORVIK_COM1", "/dev/tty"}};
  second.controlling_terminal = radio.path();
  RunningChild b(zorvik_binary(), second);
  // B is waiting for the port: it has sent nothing.
  EXPECT_FALSE(b.wait_for(lead, 300));

  const ChildResult first_result = a.finish();
  const ChildResult second_result = b.finish();
  EXPECT_EQ(first_result.exit_status, 3) << first_result.err;
  EXPECT_EQ(second_result.exit_status, 0) << second_result.err;
  EXPECT_TRUE(one_after_the_other(radio.received(), "ID;ID;;RX;", ";FA00014111510;"));
}

// The exclusive mode keeps out a second run of another user too, which waits
// for it to end as it waits for the lock.
TEST(OneLockPerDevice, ASecondRunOfAnotherUserWaitsForTheFirst) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  PseudoTerminal radio;
  ASSERT_EQ(chmod(radio.path().c_str(), 0666), 0);
  RunningChild a(zorvik_binary(), confirming_run(radio.path()));
  ASSERT_TRUE(a.wait_for(lead + ";RX;", 10000));
  ChildOptions second;
  second.args = {"1", "3"};
  second.environment = {{"ZORVIK_COM1", radio.path()}};
  second.as_nobody = true;
  RunningChild b(zorvik_binary(), second);
  EXPECT_FALSE(b.wait_for(lead, 300));
  EXPECT_EQ(a.finish().exit_status, 3);
  const ChildResult result = b.finish();
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_TRUE(one_after_the_other(radio.received(), "ID;ID;;RX;", ";TX;"));
}

// An operator at the menu or at a prompt holds nothing: a script's run on
// the same port goes ahead at once, with its own line. The operator's
// command then goes out on the operator's line, which is set again.
TEST(OneLockPerDevice, AnOperatorAtTheMenuOrAPromptKeepsNoRunWaiting) {
  const struct {
    std::vector<std::string> args;
    const char* asked;
    const char* replies;
    bool traced;  // ZORVIK_TRACE=1: the traced port is let go the same
  } cases[] = {
      {{"1"}, "Make your selection: ", "5\n14111.510\n", false},
      {{"1", "5"}, "Enter desired frequency in Khz i.e. 14111.510: ", "14111.510\n", false},
      {{"1"}, "Make your selection: ", "5\n14111.510\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.asked) + (c.traced ? " (traced)" : ""));
    PseudoTerminal radio;
    ChildOptions first;
    first.args = c.args;
    first.environment = {{"ZORVIK_COM1", radio.path()}, {"ZORVIK_COM1_LINE", "9600"}};
    if (c.traced) first.environment.emplace_back("ZORVIK_TRACE", "1");
    first.keep_input_open = true;
    RunningChild a(zorvik_binary(), first);
    ASSERT_TRUE(a.wait_for(c.asked, 10000));
    const termios before_b = radio.settings();
    ASSERT_EQ(cfgetospeed(&before_b), B9600);

    // Far less than a run waits for a port that is held (10 s).
    ChildOptions second;
    second.args = {"1", "2"};
    second.environment = {{"ZORVIK_COM1", radio.path()}};
    second.timeout_ms = 8000;
    const ChildResult b = run_child(zorvik_binary(), second);
    EXPECT_EQ(b.exit_status, 0) << how_it_ended(b) << "\n" << b.err;
    EXPECT_EQ(b.err, "");
    EXPECT_EQ(b.out, lead + ";RX;");
    EXPECT_EQ(radio.received(), ";RX;");
    const termios after_b = radio.settings();
    EXPECT_EQ(cfgetospeed(&after_b), B4800);

    a.send_input(c.replies);
    const ChildResult result = a.finish();
    EXPECT_EQ(result.exit_status, 0) << how_it_ended(result) << "\n" << result.err;
    if (!c.traced) {
      EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(radio.received(), ";FA00014111510;");
    const termios after_a = radio.settings();
    EXPECT_EQ(cfgetospeed(&after_a), B9600) << "the text went out on another run's line";
  }
}

// A run whose command is on its way when another's operator is done waits
// for it, as at the start of a run, and then sends whole.
TEST(OneLockPerDevice, AnOperatorsCommandWaitsForARunThatHoldsThePort) {
  PseudoTerminal radio;
  ChildOptions first;
  first.args = {"1"};
  first.environment = {{"ZORVIK_COM1", radio.path()}};
  first.keep_input_open = true;
  RunningChild a(zorvik_binary(), first);
  ASSERT_TRUE(a.wait_for("Make your selection: ", 10000));

  RunningChild b(zorvik_binary(), confirming_run(radio.path()));
  ASSERT_TRUE(b.wait_for(lead + ";RX;", 10000));
  a.send_input("3\n");
  const ChildResult first_result = a.finish();
  const ChildResult second_result = b.finish();
  EXPECT_EQ(first_result.exit_status, 0) << first_result.err;
  EXPECT_EQ(second_result.exit_status, 3) << second_result.err;
  EXPECT_TRUE(one_after_the_other(radio.received(), "ID;ID;;RX;", ";TX;"));
}

// Opens `path` for writing as the unprivileged user (the exclusive mode of
// a terminal does not apply to root); returns 0 or the errno.
int open_as_nobody(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!become_nobody()) _exit(126);
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    _exit(fd >= 0 ? 0 : errno);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OneLockPerDevice, OtherProgramsAreRefusedWhileARunHoldsTheTerminal) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to open the terminal as another user";
  PseudoTerminal radio;
  ASSERT_EQ(chmod(radio.path().c_str(), 0666), 0);
  ASSERT_EQ(open_as_nobody(radio.path()), 0);
  RunningChild run(zorvik_binary(), confirming_run(radio.path(), {"1"}));
  ASSERT_TRUE(run.wait_for("Make your selection: ", 10000));
  // At the menu nothing is held.
  EXPECT_EQ(open_as_nobody(radio.path()), 0);
  run.send_input("2\n");
  // Confirming its command, it holds the terminal.
  ASSERT_TRUE(run.wait_for(lead + ";RX;", 10000));
  EXPECT_EQ(open_as_nobody(radio.path()), EBUSY);
  EXPECT_EQ(run.finish().exit_status, 3);
  // Let go with the port: the next program is welcome.
  EXPECT_EQ(open_as_nobody(radio.path()), 0);
  EXPECT_EQ(radio.received().rfind("ID;ID;;RX;", 0), 0u);
}

}  // namespace
}  // namespace zorvik::test_support

namespace zorvik::test_support {
namespace {

// Standard output a full pipe that nobody reads, blocking or not (a shell
// may hand either on): the command still goes out whole and at once; the
// echo that did not fit is dropped, and one line on standard error says so.
TEST(EchoNeverHoldsUpTheRadio, AFullStandardOutputDropsTheEchoNotTheCommand) {
  for (const bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
    PseudoTerminal radio;
    ChildOptions options;
    options.args = memory_write_words;
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    options.output_room = 0;
    options.output_nonblocking = nonblocking;
    RunningChild run(zorvik_binary(), options);
    // The radio has it all while the output is still full.
    ASSERT_TRUE(run.wait_for("the rest of the echo was dropped", 15000)) << radio.received();
    EXPECT_EQ(radio.received(), memory_write);
    const ChildResult result = run.finish();
    EXPECT_EQ(result.exit_status, 0) << how_it_ended(result);
    EXPECT_EQ(result.err,
              "zorvik: standard output is not being read; the rest of the echo was dropped\n");
    EXPECT_EQ(result.out, std::string(4096, '.'));
  }
}

// Standard output a terminal, flowing or with its output stopped (as by
// XOFF, Ctrl-S): a write to a stopped terminal waits until it flows again,
// so the echo may not write there before it knows there is room. Flowing,
// the whole echo shows; stopped, the command still goes out whole and at
// once, and the echo is dropped with one line saying so.
TEST(EchoNeverHoldsUpTheRadio, AStoppedTerminalOnStandardOutputDropsTheEchoNotTheCommand) {
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "flowing");
    PseudoTerminal radio;
    PseudoTerminal screen;
    const int screen_fd = open(screen.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(screen_fd, 0);
    if (stopped) {
      ASSERT_EQ(tcflow(screen_fd, TCOOFF), 0);
    }
    ChildOptions options;
    options.args = {"-c", "exec \"$0\" \"$@\" >\"" + screen.path() + "\"", zorvik_binary()};
    options.args.insert(options.args.end(), memory_write_words.begin(), memory_write_words.end());
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    // A run held up by its echo would wait for the screen for ever.
    options.timeout_ms = 15000;
    const ChildResult result = run_child("/bin/sh", options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(radio.received(), memory_write);
    EXPECT_EQ(result.exit_status, 0) << how_it_ended(result);
    EXPECT_EQ(result.err, stopped ? "zorvik: standard output is not being read; the rest of the "
                                    "echo was dropped\n"
                                  : "");
    if (stopped) {
      ASSERT_EQ(tcflow(screen_fd, TCOON), 0);
    }
    EXPECT_EQ(screen.received(), stopped ? "" : lead + memory_write);
    close(screen_fd);
  }
}

// Standard error a full pipe that nobody reads, and twenty lines to say on
// it (a warning for each unknown setting): the run waits for room once, for
// its output budget, not once a line, and the command goes out as always.
TEST(EchoNeverHoldsUpTheRadio, ABlockedStandardErrorCostsOneOutputBudgetNotOnePerLine) {
  const FilledFifo errors(0);
  ASSERT_TRUE(errors.ready());

  PseudoTerminal radio;
  ChildOptions options;
  options.args = {"-c", "exec \"$0\" \"$@\" 2>\"" + errors.path() + "\"", zorvik_binary(), "1",
                  "2"};
  options.environment = {{"ZORVIK_COM1", radio.path()}};
  for (int i = 1; i <= 20; ++i) {
    options.environment.emplace_back("ZORVIK_UNKNOWN_SETTING_" + std::to_string(i), "1");
  }
  // One write's bound (2 s) for each line would take 40 s.
  options.timeout_ms = 30000;
  const long long start = now_ms();
  const ChildResult result = run_child("/bin/sh", options);
  const long long took = now_ms() - start;
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_status, 0) << how_it_ended(result);
  EXPECT_EQ(result.out, lead + ";RX;");
  EXPECT_EQ(radio.received(), ";RX;");
  // The budget is 2 s; far less than a bound per line, on any machine.
  EXPECT_LT(took, 10000);
}

// What a report quotes (a device path, a word as typed) cannot add a line
// of its own to standard error or reach the terminal as control codes.
TEST(Reports, StayOneLineWhateverTheyQuote) {
  const struct {
    std::vector<std::string> args;
    std::string device;
    std::string err;
  } cases[] = {
      {{"1", "5", "1e39\nzorvik: fake line"},
       "/dev/null",
       "zorvik: warning: \"1e39\\nzorvik: fake line\" read as 1e39; \"\\nzorvik: fake line\" "
       "ignored\n"
       "zorvik: frequency 1e39\\nzorvik: fake line kHz does not fit the radio's eleven-digit "
       "field; nothing sent to the radio\n"},
      {{"1", "2"},
       "/nonexistent/a\nzorvik: \x1b[2Jfake",
       "zorvik: COM1 (/nonexistent/a\\nzorvik: \\x1b[2Jfake): cannot open: No such file or "
       "directory\n"},
  };
  for (const auto& c : cases) {
    ChildOptions options;
    options.args = c.args;
    options.environment = {{"ZORVIK_COM1", c.device}};
    const ChildResult result = run_child(zorvik_binary(), options);
    EXPECT_EQ(result.exit_status, 1) << how_it_ended(result);
    EXPECT_EQ(result.err, c.err);
  }
}

}  // namespace
}  // namespace zorvik::test_support
