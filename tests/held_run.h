#pragma once
// A program run for end-to-end tests whose standard input stays open until
// the test gives it its replies: a zorvik run holds its port from the start
// while it waits at the menu, so the test can look at the port meanwhile,
// or take the port's server away. Every wait is bounded.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"

namespace zorvik::test_support {

class HeldRun {
 public:
  // Starts `program` with `args`, its environment prepared as GuardedExec
  // does (with `environment` added).
  HeldRun(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& environment);
  // Kills it if it still runs.
  ~HeldRun();
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  // Waits (at most `wait_ms`) until its standard output holds `text`.
  bool wait_for_output(const std::string& text, int wait_ms = 20000);

  // Gives it `input` and ends its standard input, then waits (at most
  // `wait_ms`, then kills it) until it exits.
  ChildResult finish(const std::string& input, int wait_ms = 30000);

 private:
  // Reads what has come on either stream, waiting at most `wait_ms`; false
  // once both have ended.
  bool read_some(int wait_ms);

  GuardedExec command_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool reaped_ = false;
  ChildResult result_;
};

}  // namespace zorvik::test_support
