// All Winsock work of the program lives here: the connections behind
// network ports (connection.h).

#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <memory>
#include <string>

#include "serial/connection.h"
#include "serial/name_lookup.h"
#include "serial/owned.h"
#include "serial/port_problems.h"
#include "serial/windows_system_reason.h"

namespace zorvik::serial {

namespace {

std::string socket_reason(int error) { return system_reason(static_cast<DWORD>(error)); }

timeval as_timeval(DWORD ms) {
  timeval t{};
  t.tv_sec = static_cast<long>(ms / 1000);
  t.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return t;
}

// Waits at most `ms` until `socket` is ready to read (or `write`): > 0
// ready, 0 not in time, < 0 an error. A failed connect shows as an
// exception on the socket.
int wait_for(SOCKET socket, bool write, DWORD ms) {
  fd_set ready;
  fd_set failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket, &ready);
  FD_SET(socket, &failed);
  timeval t = as_timeval(ms);
  return ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &t);
}

// Winsock is started once, for the life of the process.
bool winsock_started(std::string& reason) {
  static const int status = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (status != 0) reason = "cannot start Winsock: " + socket_reason(status);
  return status == 0;
}

// A socket, closed when it goes, keeping the last error as it was.
struct SocketTraits {
  using Value = SOCKET;
  static SOCKET none() { return INVALID_SOCKET; }
  static bool valid(SOCKET socket) { return socket != INVALID_SOCKET; }
  static void close(SOCKET socket) {
    const int error = ::WSAGetLastError();
    ::closesocket(socket);
    ::WSASetLastError(error);
  }
};
using Socket = Owned<SocketTraits>;

// How often a socket whose server has closed is looked at for a reset.
constexpr int reset_poll_ms = 2;

// A non-blocking connect to one address, waited for until `deadline`: the
// socket, or INVALID_SOCKET with `error`.
SOCKET connect_to(const addrinfo& to, const clock::Deadline& deadline, int& error) {
  Socket socket(::socket(to.ai_family, to.ai_socktype, to.ai_protocol));
  if (!socket) {
    error = ::WSAGetLastError();
    return INVALID_SOCKET;
  }
  const SOCKET s = socket.get();
  // Not handed down to programs this one might start.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  // FIONBIO's value does not fit the parameter's type, as the headers
  // spell it; the bits are what the call wants.
  u_long non_blocking = 1;
  ::ioctlsocket(s, static_cast<long>(static_cast<unsigned long>(FIONBIO)), &non_blocking);
  // Each character goes out as it is written, as on a serial line.
  BOOL on = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  if (::connect(s, to.ai_addr, static_cast<int>(to.ai_addrlen)) == 0) return socket.release();
  error = ::WSAGetLastError();
  if (error != WSAEWOULDBLOCK) return INVALID_SOCKET;
  const int ready = wait_for(s, /*write=*/true, static_cast<DWORD>(deadline.left_ms()));
  int result = 0;
  int size = sizeof result;
  if (ready < 0) {
    result = ::WSAGetLastError();
  } else if (ready == 0) {
    result = WSAETIMEDOUT;
  } else if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&result), &size) != 0) {
    result = ::WSAGetLastError();
  }
  if (result != 0) {
    error = result;
    return INVALID_SOCKET;
  }
  return socket.release();
}

class WindowsConnection final : public Connection {
 public:
  WindowsConnection(SOCKET socket, clock::Clock& clock)
      : owned_(socket), socket_(socket), clock_(clock) {}

  LineStatus send(std::string_view bytes, int bound_ms) override {
    const clock::Deadline deadline(clock_, bound_ms);
    while (!bytes.empty()) {
      const int n = ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      const int error = ::WSAGetLastError();
      if (error != WSAEWOULDBLOCK) return fail(error);
      const DWORD left = static_cast<DWORD>(deadline.left_ms());
      if (left == 0) return LineStatus::timed_out;
      if (wait_for(socket_, /*write=*/true, left) < 0) return fail(::WSAGetLastError());
    }
    return LineStatus::done;
  }

  LineStatus receive(std::string& into, std::size_t most, int bound_ms) override {
    if (ended_) return hung_up();
    const clock::Deadline deadline(clock_, bound_ms);
    char buffer[4096];
    for (;;) {
      const int room = static_cast<int>(most < sizeof buffer ? most : sizeof buffer);
      const int n = ::recv(socket_, buffer, room, 0);
      if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return LineStatus::done;
      }
      if (n == 0) {
        ended_ = true;
        return hung_up();
      }
      const int error = ::WSAGetLastError();
      if (error != WSAEWOULDBLOCK) return fail(error);
      const DWORD left = static_cast<DWORD>(deadline.left_ms());
      if (left == 0) return LineStatus::timed_out;
      if (wait_for(socket_, /*write=*/false, left) < 0) return fail(::WSAGetLastError());
    }
  }

  void finish_sending() override { ::shutdown(socket_, SD_SEND); }

  bool ended() const override { return ended_; }
  bool reset() const override { return reset_; }

  bool await_reset(int bound_ms) override {
    const clock::Deadline deadline(clock_, bound_ms);
    for (;;) {
      // A reset after the server's close leaves its error on the socket.
      int error = 0;
      int size = sizeof error;
      if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) ==
              0 &&
          (error == WSAECONNRESET || error == WSAECONNABORTED)) {
        ended_ = reset_ = true;
      }
      char byte = 0;
      if (::recv(socket_, &byte, 1, MSG_PEEK) == SOCKET_ERROR) {
        const int failed = ::WSAGetLastError();
        if (failed == WSAECONNRESET || failed == WSAECONNABORTED) ended_ = reset_ = true;
      }
      if (reset_) return true;
      const int left = deadline.left_ms();
      if (left == 0) return false;
      clock_.sleep_ms(left < reset_poll_ms ? left : reset_poll_ms);
    }
  }
  const std::string& error() const override { return error_; }
  int error_number() const override { return error_number_; }

 private:
  LineStatus fail(int error) {
    error_number_ = error;
    const bool gone = error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN;
    error_ = gone ? std::string(hung_up_reason) : socket_reason(error);
    if (gone) ended_ = true;
    if (error == WSAECONNRESET || error == WSAECONNABORTED) reset_ = true;
    return LineStatus::failed;
  }
  LineStatus hung_up() {
    error_ = hung_up_reason;
    return LineStatus::failed;
  }

  Socket owned_;
  SOCKET socket_;
  clock::Clock& clock_;
  bool ended_ = false;
  bool reset_ = false;
  std::string error_;
  int error_number_ = 0;
};

class WindowsNetwork final : public Network {
 public:
  explicit WindowsNetwork(clock::Clock& clock) : clock_(clock) {}

  Result<std::unique_ptr<Connection>> connect(const NetworkAddress& address,
                                              int bound_ms) override {
    if (std::string reason; !winsock_started(reason)) return Failure{reason};
    const clock::Deadline deadline(clock_, bound_ms);
    const Result<Addresses> addresses = look_up_name(address, bound_ms);
    if (!addresses) return Failure{addresses.problem()};
    int error = WSAETIMEDOUT;
    // Each address the name has, in the resolver's order, in the time left.
    for (const addrinfo* to = addresses->first(); to != nullptr; to = to->ai_next) {
      const SOCKET s = connect_to(*to, deadline, error);
      if (s != INVALID_SOCKET) {
        return std::unique_ptr<Connection>(std::make_unique<WindowsConnection>(s, clock_));
      }
      if (deadline.passed()) break;
    }
    return Failure{socket_reason(error)};
  }

 private:
  clock::Clock& clock_;
};

}  // namespace

std::string name_lookup_reason(int status, int /*system_error*/) { return socket_reason(status); }

std::string unknown_name_reason() { return socket_reason(WSAHOST_NOT_FOUND); }

std::shared_ptr<Network> make_host_network(clock::Clock& clock) {
  return std::make_shared<WindowsNetwork>(clock);
}

}  // namespace zorvik::serial
