#pragma once
// A TCP server on 127.0.0.1 for end-to-end tests of zorvik against peers
// that misbehave: it runs on a thread of its own, hands each connection it
// accepts, one at a time, to the test's way of serving it, and keeps what
// each client sent. Every wait is bounded, so a client that hangs fails its
// test instead of hanging the suite.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::test_support {

// One accepted connection, as a way of serving it sees it.
class ServedConnection {
 public:
  ServedConnection(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

  int fd() const { return fd_; }
  // True once the server is being stopped: serving must end.
  bool stopping() const { return stopping_; }
  // What the client has sent so far.
  const std::string& received() const { return received_; }

  // Reads what the client sent, waiting at most `wait_ms`: false once the
  // client has closed its end (or reset the connection).
  bool read(int wait_ms, std::size_t most = 65536);

  // Until the client goes (or the server stops), writes `chunk` over and
  // over as fast as the client takes it, reading what the client sends.
  void flood(const std::string& chunk);

  // Reads until the client has sent `count` bytes (within `wait_ms`), never
  // more than that.
  void read_exactly(std::size_t count, int wait_ms);

  // Reads until the client closes its end (or the server stops), within
  // `wait_ms`.
  void read_until_closed(int wait_ms);

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
  std::string received_;
};

class LoopbackServer {
 public:
  using Serve = std::function<void(ServedConnection&)>;

  // Listens on a free loopback port and serves each client with `serve`,
  // closing the connection when it returns.
  explicit LoopbackServer(Serve serve);
  // Stops serving and waits for the thread.
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool started() const { return fd_ >= 0; }
  int port() const { return port_; }

  // What each client sent, in the order they came, once `count` clients
  // have been served (waiting at most `serve_timeout_ms` for the last to
  // go); a client still being served is not in it yet.
  std::vector<std::string> received(std::size_t count = 0) const;

  // What each client sent, once the server is idle: no client being served
  // and none waiting to be (waiting at most `serve_timeout_ms`). For after
  // the client program has ended, when every connection it made is in.
  std::vector<std::string> all_received() const;

  // The longest a client may stay connected before it is dropped.
  static constexpr int connection_timeout_ms = 20000;
  static constexpr int serve_timeout_ms = 5000;

 private:
  void run();

  Serve serve_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  bool serving_ = false;  // guarded by mutex_
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::thread thread_;
};

}  // namespace zorvik::test_support
