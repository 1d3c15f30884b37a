// All termios and device work of the program lives here.

#include "serial/posix_serial_service.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "serial/device_path.h"
#include "serial/serial_service.h"

namespace zorvik::serial {

namespace {

// How long a second run waits for another run to finish with the port.
constexpr int lock_wait_ms = 10000;
constexpr int lock_retry_ms = 20;
// Bound on handing one character to the driver: some thousand character
// times at 4800 baud.
constexpr int send_timeout_ms = 2000;
// One character time at 4800 baud (10 bits), rounded up: the longest the
// status call waits for a busy transmitter.
constexpr long character_time_ns = 2'100'000;
// Bound on the final wait for the output queue to empty before closing.
constexpr int drain_timeout_ms = 2000;

void sleep_ns(long ns) {
  timespec t{0, ns};
  while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

long long now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

std::string system_reason(int error) { return std::strerror(error); }

speed_t baud_constant(std::uint8_t setup) {
  // Bits 7 to 5 of the set-up byte choose the rate, as the PC BIOS has it.
  static constexpr speed_t rates[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
  return rates[(setup >> 5) & 0x7];
}

// Raw mode with the set-up byte's framing. Modem-status lines are ignored
// (CLOCAL) since radio interfaces seldom wire carrier detect, and there is no
// flow control of either kind: the radio never throttles us, and a stuck CTS
// or a stray XOFF must not hold a command half sent. HUPCL is cleared so
// that closing leaves DTR and RTS as they are: many radio interfaces key the
// transmitter from those lines.
bool set_line(int fd, std::uint8_t setup) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CREAD | CLOCAL;
  t.c_cflag |= (setup & 0x3) == 0x3   ? CS8
               : (setup & 0x3) == 0x2 ? CS7
               : (setup & 0x3) == 0x1 ? CS6
                                      : CS5;
  if (setup & 0x04) t.c_cflag |= CSTOPB;
  if (setup & 0x08) {
    t.c_cflag |= PARENB;
    if (!(setup & 0x10)) t.c_cflag |= PARODD;
  }
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const speed_t speed = baud_constant(setup);
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
  int result;
  do {
    result = ::tcsetattr(fd, TCSANOW, &t);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// Another run sending on the same port would interleave its characters with
// ours and garble both commands, so the port is held exclusively for the
// whole run. A second run waits its turn, for a bounded time.
bool lock_port(int fd) {
  const long long deadline = now_ms() + lock_wait_ms;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (now_ms() >= deadline) return false;
    sleep_ns(lock_retry_ms * 1'000'000L);
  }
}

// A program started with standard input, output or error closed gets the
// port on that number, and would then echo to the radio, take the radio's
// bytes for the operator's replies or report to it. The port is moved above
// them, so the closed stream stays closed and its reads and writes fail.
// Returns -1 (with errno set, `fd` closed) when it cannot be moved.
int above_standard_streams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

std::string permission_hint(const std::string& path) {
  std::string owner = "dialout";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (const struct group* g = ::getgrgid(st.st_gid)) owner = g->gr_name;
  }
  return "; you may need to be in the group that owns the device (" + owner + ")";
}

class PosixSerialService final : public SerialService {
 public:
  ~PosixSerialService() override {
    if (fd_ < 0) return;
    if (terminal_) finish_output();
    ::close(fd_);  // releases the lock
  }

  std::string initialise(int port, std::uint8_t setup) override {
    const std::string path = posix_device_path(port);
    const std::string where = port_name(port) + " (" + path + ")";
    if (path.empty()) return port_name(port) + " names no serial port";

    int fd;
    do {
      // No controlling terminal, and no wait on carrier detect while opening.
      fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int error = errno;
      std::string message = where + ": cannot open: " + system_reason(error);
      if (error == EACCES || error == EPERM) message += permission_hint(path);
      return message;
    }
    fd = above_standard_streams(fd);
    if (fd < 0) return where + ": cannot open: " + system_reason(errno);
    if (!lock_port(fd)) {
      ::close(fd);
      return where + ": busy: another program is using the port";
    }
    terminal_ = ::isatty(fd) == 1;
    if (terminal_) {
      if (!set_line(fd, setup)) {
        const int error = errno;
        ::close(fd);
        return where + ": cannot set the line up: " + system_reason(error);
      }
    } else {
      // Not a terminal (a file, a FIFO, /dev/null): written as it is, with no
      // line settings, which makes dry runs easy. A file grows run by run.
      struct stat st {};
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND);
      }
    }
    fd_ = fd;
    return {};
  }

  LineStatus send(std::uint8_t ch) override {
    if (fd_ < 0) return {LineStatus::time_out};
    if (!signals_held_) hold_ending_signals();
    const long long deadline = now_ms() + send_timeout_ms;
    for (;;) {
      const ssize_t n = ::write(fd_, &ch, 1);
      if (n == 1) return {LineStatus::transmitter_empty};
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return {LineStatus::time_out};  // EIO: adapter unplugged
      // The driver's buffer is full: wait for room, within the bound.
      const long long left = deadline - now_ms();
      if (left <= 0) return {LineStatus::time_out};
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
        return {LineStatus::time_out};
      }
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return {LineStatus::time_out};
    }
  }

  std::uint8_t receive() override {
    if (fd_ < 0 || !terminal_) return 0;
    unsigned char ch = 0;
    ssize_t n;
    do {
      n = ::read(fd_, &ch, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? ch : 0;
  }

  LineStatus status() override {
    // A path that is not a terminal has no line: it always takes a
    // character and never holds one for us (reading a FIFO we also write
    // would take back our own bytes).
    if (fd_ < 0 || !terminal_) return {LineStatus::transmitter_empty};
    std::uint16_t bits = 0;
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) bits |= LineStatus::data_ready;
    if (output_queued() == 0)
      return {static_cast<std::uint16_t>(bits | LineStatus::transmitter_empty)};
    sleep_ns(character_time_ns);
    if (output_queued() == 0) bits |= LineStatus::transmitter_empty;
    return {bits};
  }

 private:
  // Characters in the output queue not yet handed to the line; an error
  // reads as empty, so that the send itself meets and reports it.
  int output_queued() const {
    int queued = 0;
    return ::ioctl(fd_, TIOCOUTQ, &queued) == 0 ? queued : 0;
  }

  // Before closing: let the queue empty (bounded), then wait for the last
  // few characters in the UART, which tcdrain does; if the queue is stuck,
  // discard it so that close does not wait its own 30 s for it.
  void finish_output() {
    const long long deadline = now_ms() + drain_timeout_ms;
    while (output_queued() > 0 && now_ms() < deadline) sleep_ns(character_time_ns);
    if (output_queued() > 0) {
      ::tcflush(fd_, TCOFLUSH);
      return;
    }
    while (::tcdrain(fd_) != 0 && errno == EINTR) {
    }
  }

  // Once the first character of a command has gone out the rest must
  // follow: a transmitter left with half a command is in an unknown state.
  // From then on, the signals that would end the run (Ctrl-C, a hang-up, a
  // plain kill) are held until the process exits, which is at most a few
  // bounded waits away.
  void hold_ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    signals_held_ = true;
  }

  int fd_ = -1;
  bool terminal_ = false;
  bool signals_held_ = false;
};

}  // namespace

std::string posix_device_path(int port) {
  if (port < 1) return {};
  if (auto configured = configured_device(port)) return *configured;
  return "/dev/ttyS" + std::to_string(port - 1);
}

std::string_view default_device_pattern() { return "/dev/ttyS<n-1>"; }

std::unique_ptr<SerialService> make_host_serial_service() {
  return std::make_unique<PosixSerialService>();
}

}  // namespace zorvik::serial
