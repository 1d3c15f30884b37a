// The built program against a pseudo-terminal standing in for the radio:
// what reaches the radio, what is printed, the exit status and the line
// settings the program leaves.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "line_settings.h"
#include "pseudo_terminal.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

// The radio's path goes in as ZORVIK_COM1, so the first word of `args` has to be 1 for the run to
// reach `radio`. Each call builds options of its own and only reads `radio`, which lets the
// concurrent test below call this from many threads at once.
ChildResult zorvik(const PseudoTerminal& radio, std::vector<std::string> args,
                   std::string input = {}) {
  ChildOptions options;
  options.args = std::move(args);
  options.environment = {{"ZORVIK_COM1", radio.path()}};
  options.input = std::move(input);
  return run_child(zorvik_binary(), options);
}

TEST(EndToEnd, SendsTheCommandAndEchoesIt) {
  PseudoTerminal radio;
  const ChildResult r = zorvik(radio, {"1", "2"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(radio.received(), ";RX;");
}

// The settings are read after the run has ended, so these are the ones it leaves behind on the
// line, not ones it held only while sending.
TEST(EndToEnd, LeavesTheLineAt4800EightNoneOneRaw) {
  PseudoTerminal radio;
  ASSERT_EQ(zorvik(radio, {"1", "2"}).exit_status, 0);
  const termios t = radio.settings();
  expect_4800_8n1_raw(t);
  EXPECT_TRUE(t.c_cflag & CLOCAL) << "modem lines ignored";
  // With HUPCL set, the last close of the port would drop the modem control lines, and a radio
  // wired to them would see a change after every run.
  EXPECT_FALSE(t.c_cflag & HUPCL) << "DTR and RTS left alone on close";
  EXPECT_FALSE(t.c_lflag & IEXTEN) << "raw input";
  EXPECT_FALSE(t.c_iflag & (ICRNL | INLCR | ISTRIP)) << "no input translation";
}

TEST(EndToEnd, EveryFixedCommandReachesTheRadioWhole) {
  // Commands 5, 7, 8, 13 and 26 are not in this table because they take parameters; the next test
  // covers them. A row may hold several frames, as 20 does with FN0 and SP1, and the text has to
  // arrive as one piece.
  const std::pair<const char*, const char*> commands[] = {
      {"0", ";;"},     {"1", ";VR;"},       {"2", ";RX;"},       {"3", ";TX;"},   {"4", ";FN0;"},
      {"6", ";FN1;"},  {"9", ";UP;"},       {"10", ";DN;"},      {"11", ";LK1;"}, {"12", ";LK0;"},
      {"14", ";FN2;"}, {"15", ";RT1;"},     {"16", ";RT0;"},     {"17", ";RU;"},  {"18", ";RD;"},
      {"19", ";RC;"},  {"20", ";FN0;SP1;"}, {"21", ";FN0;SP0;"}, {"22", ";SC1;"}, {"23", ";SC0;"},
      {"24", ";XT1;"}, {"25", ";XT0;"},     {"27", ";;"},        {"35", ";;"},    {"36", ";AT1;"},
  };
  // One pseudo-terminal serves all the rows: each received() is compared with that row's text
  // alone, so a stray character left by one run would show up as a failure in the next.
  PseudoTerminal radio;
  for (const auto& [number, text] : commands) {
    const ChildResult r = zorvik(radio, {"1", number});
    EXPECT_EQ(r.exit_status, 0) << number;
    EXPECT_EQ(r.out, std::string("Command sent to radio = ") + text) << number;
    EXPECT_EQ(radio.received(), text) << number;
  }
}

// Frequencies are typed in kHz and sent in Hz as eleven digits: 14111.510 becomes 00014111510. A
// minus sign is not sent; it adds AT1 at the end, so -7050 gives FB00007050000 and then AT1. In
// the memory write, channel 09, the eleven digits, mode 1 and a 0 run together as 090001411151010,
// and the channel comes back in three digits as MC009.
TEST(EndToEnd, CommandsWithParametersFromTheCommandLine) {
  const struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{"1", "8", "3"}, ";MD3;"},
      {{"1", "5", "14111.510"}, ";FA00014111510;"},
      {{"1", "7", "-7050"}, ";FB00007050000;AT1;"},
      {{"1", "13", "9", "14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;"},
      {{"1", "26", "45"}, ";FN2;MC045;"},
  };
  PseudoTerminal radio;
  for (const auto& c : cases) {
    const ChildResult r = zorvik(radio, c.args);
    EXPECT_EQ(r.exit_status, 0) << c.text;
    EXPECT_EQ(r.out, std::string("Command sent to radio = ") + c.text);
    EXPECT_EQ(radio.received(), c.text);
  }
}

TEST(EndToEnd, ACommandNumberOutsideTheTableSaysWhichAndSendsNothing) {
  PseudoTerminal radio;
  // 65539 and -65533 would be 3 (transmit) in a 16-bit field.
  for (const char* number : {"99", "-3", "37", "65539", "-65533"}) {
    const ChildResult r = zorvik(radio, {"1", number});
    // Status 2 is particular to a bad command number; the out-of-range ports, channels and modes
    // in the next test end with 1.
    EXPECT_EQ(r.exit_status, 2) << number;
    EXPECT_EQ(r.out, "") << number;
    EXPECT_EQ(r.err, std::string("zorvik: command ") + number +
                         " is not a command number (0 to 36); nothing sent to the radio\n");
    EXPECT_EQ(radio.received(), "") << number;
  }
}

// At the port and mode prompts such a number is out of range and asked
// again (interactive_end_to_end_test.cpp); the channel prompt refuses it.
TEST(EndToEnd, NumbersBeyondSixteenBitsAreRefusedOnTheCommandLineAndAtTheChannelPrompt) {
  // Cut to sixteen bits, these numbers would pass for usable ones: 65537 becomes port 1, the very
  // port set up here, 70000 becomes 4464, 65538 becomes 2 and -32769 becomes 32767. The checks
  // therefore have to see the whole number before it is narrowed.
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } cases[] = {
      {{"65537", "2"}, "", "port 65537 is not a port number (1 to 32767)"},
      {{"1", "26", "70000"}, "", "channel 70000 is not a channel number (-32768 to 32767)"},
      {{"1", "8", "65538"}, "", "mode 65538 is not a mode number (-32768 to 32767)"},
      {{"1", "13", "9", "7050", "-32769"},
       "",
       "mode -32769 is not a mode number (-32768 to 32767)"},
      {{"1", "26"}, "70000\n", "channel 70000 is not a channel number (-32768 to 32767)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    PseudoTerminal radio;
    ChildOptions options;
    options.args = c.args;
    options.input = c.input;
    options.environment = {{"ZORVIK_COM1", radio.path()}};
    const ChildResult r = run_child(zorvik_binary(), options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "zorvik: " + c.err + "; nothing sent to the radio\n");
    // Only the echo of a command is ruled out, not all output, since the last case goes through
    // the channel prompt.
    EXPECT_EQ(r.out.find("Command sent"), std::string::npos);
    EXPECT_EQ(radio.received(), "");
  }
}

TEST(EndToEnd, ALongPortReplyIsReadWholeAndNothingOfItAnswersTheMenu) {
  // 257 characters: 256 zeros and a 1 is COM1; the 2 on the next line is
  // the menu's selection.
  PseudoTerminal com1;
  // The second port is there to catch a misread: if the 2 meant for the menu were taken as the
  // port, the run would have a working COM2 to write to.
  PseudoTerminal com2;
  ChildOptions options;
  options.input = std::string(256, '0') + "1\n2\n";
  options.environment = {{"ZORVIK_COM1", com1.path()}, {"ZORVIK_COM2", com2.path()}};
  const ChildResult r = run_child(zorvik_binary(), options);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(com1.received(), ";RX;");
  EXPECT_EQ(com2.received(), "");
}

TEST(EndToEnd, ACharacterWaitingFromTheRadioIsTakenOffAndNotShown) {
  PseudoTerminal radio;
  // Sent before the run starts, so the characters are already waiting when the program opens the
  // port. The exact comparison of the output below fails if either of them is shown.
  radio.send("?;");
  const ChildResult r = zorvik(radio, {"1", "3"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "Command sent to radio = ;TX;");
  EXPECT_EQ(radio.received(), ";TX;");
}

TEST(EndToEnd, ConcurrentRunsOnOnePortArriveWhole) {
  PseudoTerminal radio;
  std::vector<std::vector<std::string>> runs = {
      {"1", "13", "9", "14111.510", "1"},
      {"1", "13", "45", "-7050", "3"},
      {"1", "5", "21123.455"},
      {"1", "20"},
      {"1", "13", "12", "3500", "2"},
      {"1", "7", "-144390"},
  };
  // Each text belongs to the run at the same place in `runs`. 21123.455 is expected as
  // 00021123456, as single precision gives: above 16777216 it holds only even whole numbers.
  std::vector<std::string> texts = {
      ";FN0;MW0 090001411151010    ;FN2;MC009;",
      ";FN0;MW0 450000705000030    ;FN2;MC045;AT1;",
      ";FA00021123456;",
      ";FN0;SP1;",
      ";FN0;MW0 120000350000020    ;FN2;MC012;",
      ";FB00144390000;AT1;",
  };
  // Each twice: twelve runs competing for the port.
  const auto once_runs = runs;
  const auto once_texts = texts;
  // The copies are needed because a vector's insert must not be given iterators into that same
  // vector, which may move its elements as it grows.
  runs.insert(runs.end(), once_runs.begin(), once_runs.end());
  texts.insert(texts.end(), once_texts.begin(), once_texts.end());
  // Sized before the threads start, so that each one writes its own element with no lock and
  // nothing is moved under it.
  std::vector<ChildResult> results(runs.size());
  std::string received;
  std::thread reader([&] {
    // Read while they run, so that no run waits on a full line.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::size_t total = 0;
    for (const auto& t : texts) total += t.size();
    // Ends once as many characters have come as all the texts hold together, or after 30 seconds,
    // so that a lost text fails the comparison below and does not hang the test.
    while (received.size() < total && std::chrono::steady_clock::now() < until) {
      received += radio.received(100);
    }
  });
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // `i` is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, i] { results[i] = zorvik(radio, runs[i]); });
  }
  for (auto& t : threads) t.join();
  reader.join();
  for (const auto& r : results) {
    EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\nout: " << r.out << "\nerr: " << r.err;
  }
  // Read only after both joins, as the reader thread writes `received`. Which run gets the port
  // first is not fixed, so there is no single expected string to compare with.
  EXPECT_TRUE(arrived_whole(received, texts));
}

TEST(EndToEnd, ASecondRunWaitsForTheFirstToReleaseThePort) {
  PseudoTerminal radio;
  // O_CLOEXEC matters here: a flock lock belongs to the open file description, so a copy inherited
  // by the program under test would keep the port locked after close(holder). O_NOCTTY keeps the
  // terminal from becoming the test's controlling one.
  const int holder = open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  std::thread release([&] {
    // Half a second is well inside the ten seconds that the next test shows a run to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    close(holder);
  });
  const ChildResult r = zorvik(radio, {"1", "2"});
  release.join();
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
  EXPECT_EQ(radio.received(), ";RX;");
}

TEST(EndToEnd, APortBusyPastTheBoundIsUnusable) {
  PseudoTerminal radio;
  const int holder = open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  const ChildResult r = zorvik(radio, {"1", "2"});
  // Waited for as long as the README and the manual say.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // Closed only after the run has ended; an earlier close would release the lock and let the run
  // through.
  close(holder);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "zorvik: COM1 (" + radio.path() + "): busy: another program is using the port\n");
  // Every character of the text is still tried and echoed, each followed by its own error line, so
  // the four characters of ;RX; give four errors while the reason is printed just once on the
  // error stream.
  EXPECT_EQ(r.out,
            "Command sent to radio = ;Error sending: ;\nRError sending: R\nXError sending: X\n"
            ";Error sending: ;\n");
  EXPECT_EQ(radio.received(), "");
}

TEST(EndToEnd, APortThatCannotBeOpenedIsReportedAndEveryCharacterFails) {
  const ChildResult r = zorvik_on("/nonexistent/radio", {"1", "36"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "zorvik: COM1 (/nonexistent/radio): cannot open: No such file or directory\n");
  EXPECT_EQ(r.out,
            "Command sent to radio = ;Error sending: ;\nAError sending: A\nTError sending: T\n"
            "1Error sending: 1\n;Error sending: ;\n");
}

TEST(EndToEnd, PermissionDeniedNamesTheGroupToJoinOrWhatTheFileLacks) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  // A device: a pseudo-terminal, which only its owner and its group may use.
  PseudoTerminal radio;
  // Mode 0660 shuts out everyone but the owner and the group, whatever mode the system gave the
  // device.
  ASSERT_EQ(chmod(radio.path().c_str(), 0660), 0);
  struct stat device {};
  ASSERT_EQ(stat(radio.path().c_str(), &device), 0);
  // The name is looked up because the group owning a pseudo-terminal differs between systems.
  // getgrgid returns storage that a later call may overwrite; the table below copies the name into
  // a string.
  const group* owner = getgrgid(device.st_gid);
  ASSERT_NE(owner, nullptr);
  // Files, for a dry run, in a folder everyone may use.
  const std::string shut = temporary_path("shut");
  const std::string read_only = temporary_path("read-only");
  const std::string write_only = temporary_path("write-only");
  // To the other user only the last octal digit counts: 0 allows nothing, 4 reading only, 2
  // writing only. Where both are lacking, as for `shut`, the hint speaks of writing.
  for (const auto& [file, mode] : {std::pair{shut, 0600}, {read_only, 0644}, {write_only, 0622}}) {
    { std::ofstream(file) << ""; }
    // Set with chmod after the file is made, because the umask would take bits away from a mode
    // given at creation.
    ASSERT_EQ(chmod(file.c_str(), static_cast<mode_t>(mode)), 0);
  }
  // A file in a folder only root may enter.
  ScratchDirectory private_folder;
  const std::string hidden = private_folder.path() + "/radio";
  { std::ofstream(hidden) << ""; }

  const struct {
    std::string path;
    std::string hint;
  } cases[] = {
      {radio.path(), "; you may need to be in the group that owns the device (" +
                         std::string(owner->gr_name) + ")"},
      {shut, "; the file is not writable by you"},
      {read_only, "; the file is not writable by you"},
      {write_only, "; the file is not readable by you"},
      {hidden, "; a folder on the way to it is not open to you"},
  };
  for (const auto& c : cases) {
    const ChildResult r = zorvik_on(c.path, {"1", "2"}, /*as_nobody=*/true);
    EXPECT_EQ(r.exit_status, 1) << c.path;
    EXPECT_EQ(r.err,
              "zorvik: COM1 (" + c.path + "): cannot open: Permission denied" + c.hint + "\n");
    // The device is not read as a file; what reached it is checked once after the loop.
    if (c.path != radio.path()) {
      EXPECT_EQ(file_contents(c.path), "") << c.path;
    }
  }
  EXPECT_EQ(radio.received(), "");
  for (const auto& file : {shut, read_only, write_only}) unlink(file.c_str());
}

TEST(EndToEnd, PortNumbersNameTheirOwnVariableAndZeroNamesNoDevice) {
  PseudoTerminal radio;
  ChildOptions options;
  options.args = {"7", "2"};
  options.environment = {{"ZORVIK_COM7", radio.path()}};
  const ChildResult seven = run_child(zorvik_binary(), options);
  EXPECT_EQ(seven.exit_status, 0);
  EXPECT_EQ(radio.received(), ";RX;");

  // The environment still names only COM7, and the message is about the number 0 itself, not about
  // a device that failed to open.
  options.args = {"0", "2"};
  const ChildResult zero = run_child(zorvik_binary(), options);
  EXPECT_EQ(zero.exit_status, 1);
  EXPECT_EQ(zero.err, "zorvik: COM0 names no serial port\n");
}

TEST(EndToEnd, APathThatIsNotATerminalIsWrittenAsItIs) {
  const std::string file = temporary_path("dry-run");
  { std::ofstream(file) << ""; }
  EXPECT_EQ(zorvik_on(file, {"1", "2"}).exit_status, 0);
  EXPECT_EQ(zorvik_on(file, {"1", "5", "7050"}).exit_status, 0);
  EXPECT_EQ(file_contents(file), ";RX;;FA00007050000;");  // run after run, appended
  unlink(file.c_str());

  // /dev/null is a character device but not a terminal, so it takes the same path as a plain file.
  // Nothing can be read back from it, which leaves the status and the echo to check.
  const ChildResult null_run = zorvik_on("/dev/null", {"1", "13", "9", "14111.510", "1"});
  EXPECT_EQ(null_run.exit_status, 0);
  EXPECT_EQ(null_run.out, "Command sent to radio = ;FN0;MW0 090001411151010    ;FN2;MC009;");
}

}  // namespace
}  // namespace zorvik::test_support
