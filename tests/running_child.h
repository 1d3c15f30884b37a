#pragma once
// A program started in the background for end-to-end tests that act on it
// while it runs: wait for something on its output, signal it, then collect
// how it ended. Every wait is bounded; a child still running at the end is
// killed. Started by start_child (child_process.h) with the same options
// as run_child; `timeout_ms`, `close_output_early` and `before_reading` are
// run_child's alone.

#include <sys/types.h>

#include <string>

#include "child_process.h"

namespace zorvik::test_support {

class RunningChild {
 public:
  RunningChild(const std::string& program, const ChildOptions& options);
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;

  // True once standard output (or, with `output_room` set, standard error)
  // holds `text`; waits at most `bound_ms`. Standard output with
  // `output_room` is not read until `finish`.
  bool wait_for(const std::string& text, int bound_ms);

  void signal(int number);

  // Stops it (SIGSTOP) and waits at most `bound_ms` until it has stopped:
  // the signal alone only asks, and a child still running meanwhile could
  // do more. True once it is stopped.
  bool stop(int bound_ms);

  // Its process id, while it runs.
  pid_t pid() const { return pid_; }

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
