// All socket work of the program on a POSIX host lives here: the
// connections behind network ports (connection.h).

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <memory>

#include "serial/connection.h"
#include "serial/name_lookup.h"
#include "serial/port_problems.h"
#include "serial/posix_descriptor.h"

namespace zorvik::serial {

namespace {

// A write to a connection the server has closed must fail with EPIPE, not
// end the run with SIGPIPE: per send where the system allows it, else per
// socket.
#if defined(MSG_NOSIGNAL)
constexpr int send_flags = MSG_NOSIGNAL;
void keep_sigpipe_away(int) {}
#else
constexpr int send_flags = 0;
void keep_sigpipe_away(int fd) {
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
}
#endif

// What the server sends is acknowledged at once, not after the system's
// delayed-ACK pause: a server whose socket holds small writes back until
// its last is acknowledged (Nagle's rule, as ser2net's does) would
// otherwise keep the rest of the line settings' acknowledgements 40 ms.
// The system clears the choice as it goes, so it is made after each read.
#if defined(TCP_QUICKACK)
void acknowledge_at_once(int fd) {
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}
#else
void acknowledge_at_once(int) {}
#endif

// How often a socket whose server has closed is looked at for a reset.
constexpr int reset_poll_ms = 2;

// A non-blocking connect to one address, waited for until `deadline`:
// the socket, or -1 with `error`.
int connect_to(const addrinfo& to, const clock::Deadline& deadline, int& error) {
  Descriptor socket =
      above_standard_streams(Descriptor(::socket(to.ai_family, to.ai_socktype, to.ai_protocol)));
  if (!socket) {
    error = errno;
    return -1;
  }
  const int fd = socket.get();
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  keep_sigpipe_away(fd);
  // Each character goes out as it is written, as on a serial line.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  acknowledge_at_once(fd);
  if (::connect(fd, to.ai_addr, to.ai_addrlen) == 0) return socket.release();
  if (errno != EINPROGRESS && errno != EINTR) {
    error = errno;
    return -1;
  }
  for (;;) {
    const int left = deadline.left_ms();
    if (left == 0) {
      error = ETIMEDOUT;
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, left);
    if (ready < 0 && errno != EINTR) {
      error = errno;
      return -1;
    }
    if (ready > 0) break;
  }
  int result = 0;
  socklen_t size = sizeof result;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0) result = errno;
  if (result != 0) {
    error = result;
    return -1;
  }
  return socket.release();
}

class PosixConnection final : public Connection {
 public:
  PosixConnection(int fd, clock::Clock& clock) : owned_(fd), fd_(fd), clock_(clock) {}

  LineStatus send(std::string_view bytes, int bound_ms) override {
    const clock::Deadline deadline(clock_, bound_ms);
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), send_flags);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail(errno);
      const int left = deadline.left_ms();
      if (left == 0) return LineStatus::timed_out;
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, left) < 0 && errno != EINTR) return fail(errno);
    }
    return LineStatus::done;
  }

  LineStatus receive(std::string& into, std::size_t most, int bound_ms) override {
    if (ended_) return hung_up();
    const clock::Deadline deadline(clock_, bound_ms);
    char buffer[4096];
    for (;;) {
      const std::size_t room = most < sizeof buffer ? most : sizeof buffer;
      const ssize_t n = ::recv(fd_, buffer, room, 0);
      if (n > 0) {
        acknowledge_at_once(fd_);
        into.append(buffer, static_cast<std::size_t>(n));
        return LineStatus::done;
      }
      if (n == 0) {
        ended_ = true;
        return hung_up();
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return fail(errno);
      const int left = deadline.left_ms();
      if (left == 0) return LineStatus::timed_out;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, left) < 0 && errno != EINTR) return fail(errno);
    }
  }

  void finish_sending() override { ::shutdown(fd_, SHUT_WR); }

  bool ended() const override { return ended_; }
  bool reset() const override { return reset_; }

  bool await_reset(int bound_ms) override {
    const clock::Deadline deadline(clock_, bound_ms);
    for (;;) {
      // A reset after the server's close leaves its error on the socket.
      int error = 0;
      socklen_t size = sizeof error;
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
          (error == ECONNRESET || error == EPIPE)) {
        ended_ = reset_ = true;
      }
      if (reset_) return true;
      const int left = deadline.left_ms();
      if (left == 0) return false;
      // Once both ends are shut the socket is always ready: a short wait
      // each pass then.
      pollfd p{fd_, 0, 0};
      if (::poll(&p, 1, left < reset_poll_ms ? left : reset_poll_ms) > 0) {
        clock_.sleep_ms(reset_poll_ms);
      }
    }
  }
  const std::string& error() const override { return error_; }
  int error_number() const override { return error_number_; }

 private:
  LineStatus fail(int error) {
    error_number_ = error;
    error_ = error == EPIPE ? std::string(hung_up_reason) : system_reason(error);
    // A write after the server's end is answered with a reset too.
    if (error == EPIPE || error == ECONNRESET) ended_ = reset_ = true;
    return LineStatus::failed;
  }
  LineStatus hung_up() {
    error_ = hung_up_reason;
    return LineStatus::failed;
  }

  Descriptor owned_;
  int fd_;
  clock::Clock& clock_;
  bool ended_ = false;
  bool reset_ = false;
  std::string error_;
  int error_number_ = 0;
};

class PosixNetwork final : public Network {
 public:
  explicit PosixNetwork(clock::Clock& clock) : clock_(clock) {}

  Result<std::unique_ptr<Connection>> connect(const NetworkAddress& address,
                                              int bound_ms) override {
    const clock::Deadline deadline(clock_, bound_ms);
    const Result<Addresses> addresses = look_up_name(address, bound_ms);
    if (!addresses) return Failure{addresses.problem()};
    int error = ETIMEDOUT;
    // Each address the name has, in the resolver's order, in the time left.
    for (const addrinfo* to = addresses->first(); to != nullptr; to = to->ai_next) {
      const int fd = connect_to(*to, deadline, error);
      if (fd >= 0) {
        return std::unique_ptr<Connection>(std::make_unique<PosixConnection>(fd, clock_));
      }
      if (deadline.passed()) break;
    }
    return Failure{system_reason(error)};
  }

 private:
  clock::Clock& clock_;
};

}  // namespace

std::string name_lookup_reason(int status, int system_error) {
  return status == EAI_SYSTEM ? system_reason(system_error) : std::string(::gai_strerror(status));
}

std::string unknown_name_reason() { return ::gai_strerror(EAI_NONAME); }

std::shared_ptr<Network> make_host_network(clock::Clock& clock) {
  return std::make_shared<PosixNetwork>(clock);
}

}  // namespace zorvik::serial
