#pragma once
// Runs a real ser2net in the background for end-to-end tests, serving one
// device (the virtual radio's link, or a pseudo-terminal) on a free loopback
// port, raw or as telnet with RFC 2217, from a configuration file of its own
// in a fresh temporary directory. Every wait is bounded.

#include <sys/types.h>

#include <string>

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

  bool started() const { return started_; }
  int port() const { return port_; }

  // The name zorvik is given: "socket://127.0.0.1:PORT" or "rfc2217://...".
  std::string url() const;

  // The configuration it was started with, for failure messages.
  const std::string& configuration() const { return configuration_; }

  // Ends it with `signal` and waits (at most `stop_timeout_ms`, then kills
  // it) until it has gone; returns what it printed.
  std::string stop(int signal);

  static constexpr int start_timeout_ms = 5000;
  static constexpr int stop_timeout_ms = 5000;

 private:
  Form form_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool started_ = false;
  std::string directory_;
  std::string configuration_;
  std::string log_;
};

// The full path of the ser2net program, or "" when it is not installed.
std::string ser2net_program();

// Whether a socket listens on 127.0.0.1:`port`, from the kernel's table:
// connecting to find out would make a server open its device.
bool listening_on_loopback(int port);

// A loopback TCP port that nothing listens on now.
int free_loopback_port();

}  // namespace zorvik::test_support
