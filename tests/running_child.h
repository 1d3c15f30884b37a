#pragma once
// A program started in the background for end-to-end tests that act on it
// while it runs: wait for something on its output, signal it, then collect
// how it ended. Every wait is bounded; a child still running at the end is
// killed.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace zorvik::test_support {

struct StartOptions {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;
  std::string input;             // written to standard input, which then closes
  bool keep_input_open = false;  // or stays open for `send_input`
  // A terminal (its path) that the child takes as its controlling terminal
  // in a session of its own, so that /dev/tty names it; "" for none.
  std::string controlling_terminal;
  // Standard output a pipe of one page, already full, that nobody reads
  // until `finish`; optionally non-blocking, as a shell may leave it.
  bool output_full = false;
  bool output_nonblocking = false;
  bool as_nobody = false;         // drop root for the run (uid/gid 65534)
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes; -1 leaves it
  long address_space_limit = -1;  // RLIMIT_AS in bytes; -1 leaves it
};

class RunningChild {
 public:
  RunningChild(const std::string& program, const StartOptions& options);
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  // True once standard output (or, with `output_full`, standard error)
  // holds `text`; waits at most `bound_ms`.
  bool wait_for(const std::string& text, int bound_ms);

  void signal(int number);

  // With `keep_input_open`: more replies (dropped when the child has
  // already ended), and the end of the input.
  void send_input(const std::string& text);
  void close_input();

  // Waits at most `bound_ms` for the child to end (then kills it) and
  // returns how it ended and all it wrote.
  ChildResult finish(int bound_ms = 20000);

 private:
  void read_available(int wait_ms);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool output_full_ = false;
  ChildResult result_;
};

}  // namespace zorvik::test_support
