#pragma once
// Runs a real Hamlib rigctld in the background for end-to-end tests, holding
// one radio's serial port (the virtual radio's link) as a TS-440 (model
// 2002) at 4800 baud, on a free loopback port. Every wait is bounded.

#include <memory>
#include <string>
#include <vector>

#include "background_server.h"

namespace zorvik::test_support {

class RigctldProcess {
 public:
  // Starts rigctld in front of `device`, with `extra_words` after its own,
  // and waits (at most `start_timeout_ms`) until it listens; `started()`
  // tells whether it did.
  explicit RigctldProcess(const std::string& device,
                          const std::vector<std::string>& extra_words = {});
  // Stops it if it still runs, and removes its directory.
  ~RigctldProcess();
  RigctldProcess(const RigctldProcess&) = delete;
  RigctldProcess& operator=(const RigctldProcess&) = delete;

  bool started() const { return server_ && server_->started(); }
  int port() const { return port_; }

  // The name zorvik is given: "rigctld://127.0.0.1:PORT".
  std::string url() const;

  // Sends it `signal` (SIGSTOP: a rigctld that stops answering) and goes on.
  void signal(int signal);

  // Ends it with `signal` and waits (at most `stop_timeout_ms`, then kills
  // it) until it has gone; returns what it printed.
  std::string stop(int signal);

  static constexpr int start_timeout_ms = 10000;
  static constexpr int stop_timeout_ms = 5000;

 private:
  int port_ = 0;
  std::string directory_;  // its HOME, and its log
  std::unique_ptr<BackgroundServer> server_;
};

// The full path of rigctld, or "" when it is not installed.
std::string rigctld_program();

}  // namespace zorvik::test_support
