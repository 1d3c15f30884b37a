#pragma once
// Runs a program as a child process for end-to-end tests: given words,
// environment additions and standard input; captures standard output,
// standard error and the exit status, with a time limit so a hung program
// fails its test instead of hanging the suite.

#include <string>
#include <utility>
#include <vector>

namespace zorvik::test_support {

struct ChildOptions {
  std::vector<std::string> args;                                 // words after the name
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::string input;                // written to standard input, which then closes
  bool close_output_early = false;  // close our end of its stdout at once
  bool as_nobody = false;           // drop root for the run (uid/gid 65534)
  int timeout_ms = 20000;
};

struct ChildResult {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  std::string out;
  std::string err;
};

// How a run ended, for failure messages: "exit 0", "signal 9 (timed out)".
std::string how_it_ended(const ChildResult& result);

// Safe to call from several threads at once: no child ever holds another
// run's pipes, so each run sees the end of its output as soon as it exits.
ChildResult run_child(const std::string& program, const ChildOptions& options);

// A program with its words and environment, made ready before fork(). The
// environment is this process's with `environment` added or replaced, and
// every COM port still unmapped (ZORVIK_COM0 to ZORVIK_COM9) mapped to a
// path that does not exist, so no run can reach a real serial port.
//
// In a process with threads the child of fork() may only make
// async-signal-safe calls: a lock another thread held at the fork stays held
// in the child for ever. So everything that allocates happens here, in the
// parent, and exec() only calls execve.
class GuardedExec {
 public:
  GuardedExec(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::pair<std::string, std::string>>& environment = {});
  GuardedExec(const GuardedExec&) = delete;
  GuardedExec& operator=(const GuardedExec&) = delete;

  // In the forked child: runs the program, or ends with status 127.
  [[noreturn]] void exec() const noexcept;

 private:
  std::vector<std::string> words_;
  std::vector<std::string> variables_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// A monotonic clock in milliseconds, for the tests' bounded waits.
long long now_ms();

// The path of the built zorvik binary.
std::string zorvik_binary();

}  // namespace zorvik::test_support
