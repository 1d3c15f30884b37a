#pragma once
// Runs a program as a child process for end-to-end tests: given words,
// environment additions and standard input; captures standard output,
// standard error and the exit status, with a time limit so a hung program
// fails its test instead of hanging the suite.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::test_support {

// Where one of the child's standard streams goes.
enum class Stream {
  piped,   // standard input: `input`, then closed; output and error: captured
  null,    // /dev/null
  closed,  // the child starts without it
};

struct ChildOptions {
  std::vector<std::string> args;                                 // words after the name
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  // Taken out of the environment: a COM port named here is left to the
  // host's default device, which only a test that owns that device may do.
  std::vector<std::string> unset;
  std::string input;  // written to standard input, which then closes
  std::array<Stream, 3> streams{Stream::piped, Stream::piped, Stream::piped};  // by number
  bool close_output_early = false;  // close our end of its stdout at once
  // When not 0, standard output (piped) is a pipe of one page already so full
  // that only this many bytes fit: the child blocks writing beyond them until
  // its output is read, which starts once `before_reading` has returned. The
  // filling is not part of `out`.
  std::size_t output_room = 0;
  // Called once the child runs and its input is written, before any of its
  // output is read, with the run's deadline (now_ms() time) to bound its waits.
  std::function<void(long long deadline_ms)> before_reading;
  bool as_nobody = false;  // drop root for the run (uid/gid 65534)
  int timeout_ms = 20000;  // then the child is killed: `timed_out`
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
// environment is this process's less its ZORVIK_ variables, with
// `environment` added or replaced, and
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
              const std::vector<std::pair<std::string, std::string>>& environment = {},
              const std::vector<std::string>& unset = {});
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

// The built zorvik with `args`, COM1 mapped to `device`, optionally run as
// the unprivileged user.
ChildResult zorvik_on(const std::string& device, std::vector<std::string> args,
                      bool as_nobody = false);

}  // namespace zorvik::test_support
