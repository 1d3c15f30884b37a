// End-to-end: runs that queue for one port, as root and as another user
// (whom the holder's exclusive mode refuses the device itself). A run that
// waits sleeps in the lock call, never in a timed sleep, and a signal ends
// it there at once; many runs started together all get their texts to the
// radio whole; a limit of the system's met on the way is reported as the
// system's, with nothing to remove.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "running_child.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

const std::string& lead = echo_lead;

// The system call that process `pid` is in now (its number), -1 when it
// is running or cannot be read.
long system_call_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return -1;
  return number;
}

// Waits (at most `bound_ms`) until `pid` is asleep in flock(2); then looks
// again `looks` times, a little apart: a run that polled would be found in
// its timed sleep nearly every time.
bool asleep_in_the_lock(pid_t pid, int bound_ms, int looks) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  while (system_call_of(pid) != SYS_flock) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (int i = 0; i < looks; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    if (system_call_of(pid) != SYS_flock) return false;
  }
  return true;
}

// A run that holds the radio's terminal for over a second once its text has
// gone: it confirms it, and the radio never answers.
ChildOptions holding_run(const std::string& path, bool as_nobody) {
  ChildOptions options;
  options.args = {"1", "2"};
  options.environment = {{"ZORVIK_COM1", path}, {"ZORVIK_CONFIRM", "1"}};
  options.as_nobody = as_nobody;
  return options;
}

std::vector<bool> users() {
  if (getuid() == 0) return {false, true};
  return {false};
}

TEST(QueuedRuns, AWaitingRunSleepsInTheLockTakesThePortWhenLetGoAndASignalEndsIt) {
  for (const bool as_nobody : users()) {
    for (const bool signalled : {false, true}) {
      SCOPED_TRACE(std::string(as_nobody ? "as nobody" : "as the test's user") +
                   (signalled ? ", SIGTERM while it waits" : ", the holder lets go"));
      PseudoTerminal radio;
      ASSERT_EQ(chmod(radio.path().c_str(), 0666), 0);
      RunningChild holder(zorvik_binary(), holding_run(radio.path(), as_nobody));
      ASSERT_TRUE(holder.wait_for(lead + ";RX;", 10000));
      ChildOptions second;
      second.args = {"1", "3"};
      second.environment = {{"ZORVIK_COM1", radio.path()}};
      second.as_nobody = as_nobody;
      RunningChild waiting(zorvik_binary(), second);
      EXPECT_TRUE(asleep_in_the_lock(waiting.pid(), 5000, 10))
          << "last seen in system call " << system_call_of(waiting.pid());
      if (signalled) {
        waiting.signal(SIGTERM);
        const ChildResult ended = waiting.finish(5000);
        EXPECT_EQ(ended.signal, SIGTERM) << how_it_ended(ended);
        EXPECT_EQ(ended.out, "");
        EXPECT_EQ(holder.finish().exit_status, 3);
        EXPECT_EQ(radio.received().find(";TX;"), std::string::npos);
      } else {
        EXPECT_EQ(holder.finish().exit_status, 3);
        const ChildResult ended = waiting.finish();
        EXPECT_EQ(ended.exit_status, 0) << how_it_ended(ended) << "\n" << ended.err;
        const std::string received = radio.received();
        EXPECT_EQ(received.rfind("ID;ID;;RX;", 0), 0u) << received;
        EXPECT_EQ(received.find(";TX;"), received.size() - 4) << received;
      }
    }
  }
}

// Started together, as root and as another user: every run gets the port in
// turn and its text arrives whole (a correctness test; bench/ has the time).
TEST(QueuedRuns, TenAndAHundredRunsAtOnceAllArriveWhole) {
  for (const bool as_nobody : users()) {
    for (const int runs : {10, 100}) {
      SCOPED_TRACE(std::to_string(runs) + (as_nobody ? " runs as nobody" : " runs"));
      PseudoTerminal radio;
      ASSERT_EQ(chmod(radio.path().c_str(), 0666), 0);
      std::vector<std::string> texts;
      std::vector<ChildOptions> options(static_cast<std::size_t>(runs));
      for (int i = 0; i < runs; ++i) {
        const std::string khz = std::to_string(14000 + i) + ".000";
        texts.push_back(";FA000" + std::to_string(14000 + i) + "000;");
        auto& o = options[static_cast<std::size_t>(i)];
        o.args = {"1", "5", khz};
        o.environment = {{"ZORVIK_COM1", radio.path()}};
        o.as_nobody = as_nobody;
        o.timeout_ms = 60000;
      }
      std::size_t total = 0;
      for (const auto& t : texts) total += t.size();
      std::string received;
      std::thread reader([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (received.size() < total && std::chrono::steady_clock::now() < until) {
          received += radio.received(100);
        }
      });
      std::vector<ChildResult> results(options.size());
      std::vector<std::thread> threads;
      for (std::size_t i = 0; i < options.size(); ++i) {
        threads.emplace_back([&, i] { results[i] = run_child(zorvik_binary(), options[i]); });
      }
      for (auto& t : threads) t.join();
      reader.join();
      int failed = 0;
      for (const auto& r : results) {
        if (r.exit_status != 0 && failed++ < 3) {
          ADD_FAILURE() << how_it_ended(r) << "\nout: " << r.out << "\nerr: " << r.err;
        }
      }
      EXPECT_EQ(failed, 0);
      EXPECT_TRUE(arrived_whole(received, texts));
    }
  }
}

// The lock file of the terminal at `path`.
std::string lock_file_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "unknown";
  return "/run/lock/zorvik-dev-" + std::to_string(major(st.st_rdev)) + "-" +
         std::to_string(minor(st.st_rdev)) + ".lock";
}

// Four descriptors: the standard streams and one more. Named directly, the
// device's lock file takes the fourth and the device finds none; named as
// /dev/tty, whose lock file is known only once it is open, the device takes
// it and the lock file finds none. Either way the run says the system's
// words, with no advice to remove anything.
TEST(QueuedRuns, ALimitOfTheSystemsIsReportedAsTheSystemsWithNothingToRemove) {
  if (access("/run/lock", W_OK) != 0) GTEST_SKIP() << "needs /run/lock writable";
  // Their runtime opens files of its own as the program runs.
  if (zorvik_is_sanitized) GTEST_SKIP() << "a sanitized build cannot run with four descriptors";
  PseudoTerminal radio;
  const struct {
    const char* what;
    std::string port;
    std::string said;
  } cases[] = {
      {"the device", radio.path(), "cannot open: Too many open files"},
      {"the lock file", "/dev/tty",
       "the lock file " + lock_file_of(radio.path()) + " cannot be opened: Too many open files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChildOptions options;
    options.args = {"1", "2"};
    options.environment = {{"ZORVIK_COM1", c.port}};
    options.controlling_terminal = radio.path();
    options.open_files_limit = 4;
    const ChildResult r = run_child(zorvik_binary(), options);
    EXPECT_EQ(r.exit_status, 1) << how_it_ended(r);
    EXPECT_EQ(r.err, "zorvik: COM1 (" + c.port + "): " + c.said + "\n");
    EXPECT_EQ(r.out, lead + all_failed(";RX;"));
    EXPECT_EQ(radio.received(), "");
  }
}

}  // namespace
}  // namespace zorvik::test_support
