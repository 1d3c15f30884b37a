#pragma once
// A program run for end-to-end tests whose standard input stays open until
// the test gives it its replies: a zorvik run holds its port from the start
// while it waits at the menu, so the test can look at the port meanwhile,
// or take the port's server away. Every wait is bounded.

#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "running_child.h"

namespace zorvik::test_support {

class HeldRun {
 public:
  // Starts `program` with `args`, its environment prepared as GuardedExec
  // does (with `environment` added).
  HeldRun(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::pair<std::string, std::string>>& environment);

  // Waits (at most `wait_ms`) until its standard output holds `text`.
  bool wait_for_output(const std::string& text, int wait_ms = 20000) {
    return run_.wait_for(text, wait_ms);
  }

  // Gives it `input` and ends its standard input, then waits (at most
  // `wait_ms`, then kills it) until it exits.
  ChildResult finish(const std::string& input, int wait_ms = 30000) {
    run_.send_input(input);
    return run_.finish(wait_ms);
  }

 private:
  RunningChild run_;
};

}  // namespace zorvik::test_support
