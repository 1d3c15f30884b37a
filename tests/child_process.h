#pragma once
// Runs a program as a child process for end-to-end tests: given words,
// environment additions and standard input; captures standard output,
// standard error and the exit status, with a time limit so a hung program
// fails its test instead of hanging the suite. run_child (here) and
// RunningChild (running_child.h) both start their child with start_child:
// the pipes, the fork, the limits and the dropping of root are written once.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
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
  std::string input;             // written to standard input, which then closes
  bool keep_input_open = false;  // or stays open (RunningChild::send_input)
  std::array<Stream, 3> streams{Stream::piped, Stream::piped, Stream::piped};  // by number
  bool close_output_early = false;  // close our end of its stdout at once
  // When set, standard output (piped) is a pipe of one page already so full
  // that only this many bytes fit: the child blocks writing beyond them
  // (or, `output_nonblocking`, is told EAGAIN) until its output is read.
  // run_child starts reading once `before_reading` has returned, and leaves
  // the filling out of `out`; a RunningChild reads it only at `finish`, and
  // keeps it.
  std::optional<std::size_t> output_room;
  bool output_nonblocking = false;
  static constexpr char output_filler = '.';
  // Called once the child runs and its input is written, before any of its
  // output is read, with the run's deadline (now_ms() time) to bound its waits.
  std::function<void(long long deadline_ms)> before_reading;
  // A terminal (its path) that the child takes as its controlling terminal
  // in a session of its own, so that /dev/tty names it; "" for none.
  std::string controlling_terminal;
  std::string working_directory;  // where the child runs; "" for where the test runs
  bool as_nobody = false;         // drop root for the run (uid/gid 65534)
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes; -1 leaves it
  long address_space_limit = -1;  // RLIMIT_AS in bytes; -1 leaves it
  // RLIMIT_NOFILE, the standard streams counted; every other descriptor the
  // test process let it inherit is closed first. -1 leaves both.
  long open_files_limit = -1;
  int timeout_ms = 20000;  // then the child is killed: `timed_out`
};

struct ChildResult {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  long max_rss_kb = 0;  // its peak resident set size (run_child only)
  std::string out;
  std::string err;
};

// How a run ended, for failure messages: "exit 0", "signal 9 (timed out)".
std::string how_it_ended(const ChildResult& result);

// A child as start_child leaves it: running, its input written (and closed
// unless kept open), with our ends of its piped streams (-1 for the
// others) and how many filler bytes its standard output held first.
struct StartedChild {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
  std::size_t filler = 0;
};

// Starts `program` with `options`' words, environment (as GuardedExec makes
// it), streams, controlling terminal, limits and user; a run ended by a
// signal that dumps core leaves no core file. Safe to call from several
// threads at once: no child ever holds another's pipes, so each sees the
// end of its output as soon as it exits.
StartedChild start_child(const std::string& program, const ChildOptions& options);

// Starts `program` and collects all it writes until it exits, within
// `timeout_ms`.
ChildResult run_child(const std::string& program, const ChildOptions& options);

// In a forked child run as root: becomes the unprivileged user (uid and gid
// 65534, no supplementary groups). False when the system refuses.
bool become_nobody() noexcept;

// Writes all of `text` to `fd`; false when the reader has gone.
bool write_all(int fd, const std::string& text);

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

// Held from making the pipes a child is to have until the parent has
// closed its copies of the child's ends: a child forked by another thread in
// between would hold those ends until it execs, and a run would not see its
// output end. Everyone who forks a test's child takes it.
std::mutex& spawn_mutex();

// A monotonic clock in milliseconds, for the tests' bounded waits.
long long now_ms();

// The path of the built zorvik binary.
std::string zorvik_binary();

// Whether that zorvik is built with AddressSanitizer: the sanitizer build
// builds it and the tests alike.
#ifdef __SANITIZE_ADDRESS__
constexpr bool zorvik_is_sanitized = true;
#else
constexpr bool zorvik_is_sanitized = false;
#endif

// The built zorvik with `args`, COM1 mapped to `device`, optionally run as
// the unprivileged user.
ChildResult zorvik_on(const std::string& device, std::vector<std::string> args,
                      bool as_nobody = false);

}  // namespace zorvik::test_support
