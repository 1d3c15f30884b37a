#pragma once
// Runs a program as a child process for end-to-end tests: given words,
// environment additions and standard input; captures standard output,
// standard error and the exit status, with a time limit so a hung program
// fails its test instead of hanging the suite.

#include <string>
#include <utility>
#include <vector>

namespace zorvik::testing {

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

ChildResult run_child(const std::string& program, const ChildOptions& options);

// In a forked child: maps every COM port the test did not map (ZORVIK_COM0
// to ZORVIK_COM9) to a path that does not exist, so no run can reach a real
// serial port, then runs `program` with `args`. Never returns.
[[noreturn]] void exec_with_ports_guarded(const std::string& program,
                                          const std::vector<std::string>& args);

// A monotonic clock in milliseconds, for the tests' bounded waits.
long long now_ms();

// The path of the built zorvik binary.
std::string zorvik_binary();

}  // namespace zorvik::testing
