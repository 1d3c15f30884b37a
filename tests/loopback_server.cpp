/*
 * Listens for TCP connections on the loopback address from a thread of its own and serves them one
 * at a time, handing each to the function given at construction. What a connection received joins
 * a shared list only after that function has returned and the socket is closed. A mutex guards the
 * list and the being-served flag, which callers poll every 5 ms until a deadline. Longer waits are
 * cut into short steps so that a stop is noticed soon.
 */
#include "loopback_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "child_process.h"

namespace zorvik::test_support {

namespace {

// How long one wait of the server lasts before it looks whether it is
// being stopped.
constexpr int poll_step_ms = 50;

}  // namespace

// False only when the peer has closed or the socket failed; a wait that passes with nothing to
// read is still true, so callers loop on their own deadlines.
bool ServedConnection::read(int wait_ms, std::size_t most) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return true;
  char buffer[65536];
  const ssize_t n = recv(fd_, buffer, most < sizeof buffer ? most : sizeof buffer, MSG_DONTWAIT);
  if (n > 0) received_.append(buffer, static_cast<std::size_t>(n));
  return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

void ServedConnection::flood(const std::string& chunk) {
  const long long deadline = now_ms() + LoopbackServer::connection_timeout_ms;
  std::size_t offset = 0;
  while (!stopping() && now_ms() < deadline) {
    pollfd p{fd_, POLLIN | POLLOUT, 0};
    if (poll(&p, 1, poll_step_ms) <= 0) continue;
    if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !read(0)) return;
    // A partial send moves the offset on and wraps at the end: 6 of 10 bytes sent means the next
    // send starts at byte 6 with 4 left.
    if ((p.revents & POLLOUT) != 0) {
      const ssize_t n =
          send(fd_, chunk.data() + offset, chunk.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return;
      if (n > 0) offset = (offset + static_cast<std::size_t>(n)) % chunk.size();
    }
  }
}

void ServedConnection::read_exactly(std::size_t count, int wait_ms) {
  const long long deadline = now_ms() + wait_ms;
  while (received_.size() < count && !stopping() && now_ms() < deadline) {
    // Asks for no more than is missing, so bytes beyond `count` stay in the socket for a later
    // read.
    if (!read(poll_step_ms, count - received_.size())) return;
  }
}

void ServedConnection::read_until_closed(int wait_ms) {
  const long long deadline = now_ms() + wait_ms;
  while (!stopping() && now_ms() < deadline) {
    if (!read(poll_step_ms)) return;
  }
}

LoopbackServer::LoopbackServer(Serve serve) : serve_(std::move(serve)) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Port 0 lets the kernel pick a free one; getsockname reads back which.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  // Joined before the listener is closed, since the thread still polls and accepts on it.
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> LoopbackServer::received(std::size_t count) const {
  const long long deadline = now_ms() + serve_timeout_ms;
  for (;;) {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      // At the deadline the list may hold fewer than `count` entries.
      if (received_.size() >= count || now_ms() >= deadline) return received_;
    }
    const timespec pause{0, 5'000'000L};
    nanosleep(&pause, nullptr);
  }
}

std::vector<std::string> LoopbackServer::all_received() const {
  const long long deadline = now_ms() + serve_timeout_ms;
  for (;;) {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      pollfd p{fd_, POLLIN, 0};
      if ((!serving_ && poll(&p, 1, 0) == 0) || now_ms() >= deadline) return received_;
    }
    const timespec pause{0, 5'000'000L};
    nanosleep(&pause, nullptr);
  }
}

void LoopbackServer::run() {
  while (!stopping_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, poll_step_ms) <= 0) continue;
    {
      // Before the connection leaves the listener's queue, so that it is
      // always either waiting or being served.
      const std::lock_guard<std::mutex> hold(mutex_);
      serving_ = true;
    }
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::string received;
    if (client >= 0) {
      ServedConnection connection(client, stopping_);
      serve_(connection);
      close(client);
      received = connection.received();
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    // Added under the same lock that clears the flag, so all_received() cannot find the server
    // idle with this entry absent.
    if (client >= 0) received_.push_back(std::move(received));
    serving_ = false;
  }
}

}  // namespace zorvik::test_support
