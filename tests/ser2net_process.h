#pragma once
// Runs a real ser2net in the background for end-to-end tests, serving one
// device (the virtual radio's link, or a pseudo-terminal) on a free loopback
// port, raw or as telnet with RFC 2217, from a configuration file of its own
// in a fresh temporary directory. Every wait is bounded.

#include <memory>
#include <string>

#include "background_server.h"

namespace zorvik::test_support {

class Ser2netProcess {
 public:
  enum class Form { raw, rfc2217 };

  // Starts ser2net in front of `device`, whose line it opens at
  // `connector_line` (ser2net's form: "9600n82"), and waits (at most
  // `start_timeout_ms`) until it listens; `started()` tells whether it did.
  Ser2netProcess(const std::string& device, Form form, const std::string& connector_line);
  // Stops it if it still runs and removes the temporary directory.
  ~Ser2netProcess();
  Ser2netProcess(const Ser2netProcess&) = delete;
  Ser2netProcess& operator=(const Ser2netProcess&) = delete;

  bool started() const { return server_ && server_->started(); }
  int port() const { return port_; }

  // The name zorvik is given: "socket://127.0.0.1:PORT" or "rfc2217://...".
  std::string url() const;

  // The configuration it was started with, for failure messages.
  const std::string& configuration() const { return configuration_; }
  // What it printed, when it ended before it listened.
  std::string log() const { return server_ ? server_->log() : std::string(); }

  // Ends it with `signal` and waits (at most `stop_timeout_ms`, then kills
  // it) until it has gone; returns what it printed.
  std::string stop(int signal);

  static constexpr int start_timeout_ms = 5000;
  static constexpr int stop_timeout_ms = 5000;

 private:
  Form form_;
  int port_ = 0;
  std::string directory_;
  std::string configuration_;
  std::unique_ptr<BackgroundServer> server_;
};

// The full path of the ser2net program, or "" when it is not installed.
std::string ser2net_program();

}  // namespace zorvik::test_support
