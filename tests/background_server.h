#pragma once
// A server program run in the background for end-to-end tests (ser2net,
// rigctld): its input is /dev/null and its output goes to a log file; it is
// waited for until it listens on a loopback port, and stopped within a
// bound. Every wait is bounded.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "child_process.h"

namespace zorvik::test_support {

class BackgroundServer {
 public:
  // Starts `command` with its output in `log_path`, and waits at most
  // `start_timeout_ms` until it listens on loopback `port`; `started()`
  // tells whether it did (when it ended first, `log()` says why). When
  // another program listens there instead (it took the port between its
  // choice and the server's start), the server cannot have it: it is
  // stopped at once, and `port_taken()` says so, for the caller to choose
  // another port.
  BackgroundServer(const GuardedExec& command, std::string log_path, int port,
                   int start_timeout_ms);
  // Kills it if it still runs.
  ~BackgroundServer();
  BackgroundServer(const BackgroundServer&) = delete;
  BackgroundServer& operator=(const BackgroundServer&) = delete;

  bool started() const { return started_; }
  bool port_taken() const { return port_taken_; }

  // Sends it `signal` (SIGSTOP: a server that stops answering) and goes on.
  void signal(int signal);

  // Ends it with `signal` (continuing it, should it be stopped, so that it
  // acts on it) and waits at most `stop_timeout_ms` (then kills it) until
  // it has gone; returns what it printed.
  std::string stop(int signal, int stop_timeout_ms);

  // What it printed, once it has gone.
  const std::string& log() const { return log_; }

 private:
  pid_t pid_ = -1;
  bool started_ = false;
  bool port_taken_ = false;
  std::string log_path_;
  std::string log_;
};

// Who listens on 127.0.0.1:`port`, from the kernel's table (connecting to
// find out would make a server open its device): nobody, the process
// `owner` (one of its descriptors is the listening socket), or another.
enum class Listener { none, owner, other };
Listener loopback_listener(int port, pid_t owner);

// A loopback TCP port that nothing listens on now. Another program may
// still take it before the caller does.
int free_loopback_port();

// A loopback port kept for the life of the object (it is bound, so no other
// program can take it meanwhile, as one that free_loopback_port gave could
// be taken). Closed, nothing listens there and a connection to it is
// refused; listening, it stands for a port another program holds.
class HeldLoopbackPort {
 public:
  enum class Kind { closed, listening };
  explicit HeldLoopbackPort(Kind kind = Kind::closed);
  ~HeldLoopbackPort();
  HeldLoopbackPort(const HeldLoopbackPort&) = delete;
  HeldLoopbackPort& operator=(const HeldLoopbackPort&) = delete;
  // 0 when none could be had.
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A server on a free loopback port: `start` starts it on the port it is
// given, which is also left in `port`. While another program took that port
// first, the server is started again on another, a few times at most.
// Returns the last server started (none when no free port was found).
std::unique_ptr<BackgroundServer> start_on_free_port(
    const std::function<std::unique_ptr<BackgroundServer>(int port)>& start, int& port);

}  // namespace zorvik::test_support
