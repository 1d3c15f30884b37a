// All termios and device work of the program lives here.

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "serial/bounds.h"
#include "serial/character_port.h"
#include "serial/connection.h"
#include "serial/port.h"
#include "serial/port_problems.h"
#include "serial/posix_descriptor.h"
#include "serial/posix_device_facts.h"
#include "serial/posix_device_lock.h"
#include "serial/posix_dry_run_file.h"
#include "serial/resolve_port.h"

namespace zorvik::serial {

namespace {

// The termios constant for `speed`, or B0 when the driver has none.
speed_t speed_constant(long speed) {
  switch (speed) {
    case 110:
      return B110;
    case 150:
      return B150;
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    default:
      return B0;
  }
}

// Raises or lowers the modem control line `bit` (TIOCM_DTR, TIOCM_RTS) as
// `level` says; a device with no such lines (ENOTTY, EINVAL) has nothing to
// set and nothing it could key, and counts as done.
bool set_modem_line(int fd, int bit, ModemLine level) {
  if (level == ModemLine::keep) return true;
  const unsigned long request = level == ModemLine::on ? TIOCMBIS : TIOCMBIC;
  return ::ioctl(fd, request, &bit) == 0 || errno == ENOTTY || errno == EINVAL;
}

// Raw mode with the chosen framing. Modem-status lines are ignored (CLOCAL)
// since radio interfaces seldom wire carrier detect, and there is no
// software flow control: a stray XOFF must not hold a command half sent.
// Hardware flow control only when the line asks for it (a radio whose
// interface needs CTS), else none: a stuck CTS must not hold a command
// either. DTR and RTS are raised or lowered first, as the line asks, since
// an interface may key the transmitter from them; HUPCL is cleared so that
// closing leaves them as they are. A device with no modem lines (a
// pseudo-terminal) has nothing to key, and is used as it is.
Result<> set_line(int fd, const LineSettings& line) {
  const auto failed = [] { return Failure{system_reason(errno)}; };
  if (!set_modem_line(fd, TIOCM_DTR, line.dtr) || !set_modem_line(fd, TIOCM_RTS, line.rts)) {
    return failed();
  }
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return failed();
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CREAD | CLOCAL;
  if (line.rtscts) t.c_cflag |= CRTSCTS;
  t.c_cflag |= line.data_bits == 8   ? CS8
               : line.data_bits == 7 ? CS7
               : line.data_bits == 6 ? CS6
                                     : CS5;
  if (line.stop_bits == 2) t.c_cflag |= CSTOPB;
  if (line.parity != Parity::none) t.c_cflag |= PARENB;
  if (line.parity == Parity::odd) t.c_cflag |= PARODD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  const speed_t speed = speed_constant(line.speed);
  // A speed with no constant is set after the framing, the host's own way.
  if (speed != B0 && (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0)) {
    return failed();
  }
  int result;
  do {
    result = ::tcsetattr(fd, TCSANOW, &t);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return failed();
  if (speed == B0) return set_custom_speed(fd, line.speed);
  // tcsetattr succeeds when any one setting was taken: read back the rest,
  // less what a pseudo-terminal never takes.
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return failed();
  const tcflag_t checked =
      is_pseudo_terminal(fd) ? (PARODD | CSTOPB) : (CSIZE | PARENB | PARODD | CSTOPB);
  if (::cfgetospeed(&now) != speed || (now.c_cflag & checked) != (t.c_cflag & checked)) {
    return Failure{system_reason(EINVAL)};
  }
  return Done{};
}

// Sets `port`'s line on the terminal at `fd`, then takes it for this run:
// while we hold it, other programs that open the device are refused
// (EBUSY), so nothing can slip its bytes into a command on its way.
Result<> set_up_terminal(int fd, const ResolvedPort& port) {
  if (Result<> set = set_line(fd, port.line); !set) {
    return Failure{line_refused(port, set.problem())};
  }
  ::ioctl(fd, TIOCEXCL);
  return Done{};
}

// What to do about a port that may not be opened: a device is opened by
// joining its group; a file (a dry run) only by whoever owns it.
std::string permission_hint(const std::string& path) {
  std::string owner = "dialout";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISCHR(st.st_mode)) {
      // Opened for reading and writing: either one missing refuses it.
      return ::access(path.c_str(), W_OK) == 0 ? "; the file is not readable by you"
                                               : "; the file is not writable by you";
    }
    if (const struct group* g = ::getgrgid(st.st_gid)) owner = g->gr_name;
  } else if (errno == EACCES && path.rfind("/dev/", 0) != 0) {
    return "; a folder on the way to it is not open to you";
  }
  return "; you may need to be in the group that owns the device (" + owner + ")";
}

// A terminal device, or any other path that takes bytes (a file, a FIFO,
// /dev/null), which is written as it is, with no line settings.
class PosixDevicePort final : public CharacterPort {
 public:
  // Opened held (hold_device), with `port`'s line set on a terminal; the
  // device's `number`, when it has one, names its lock file, whose
  // descriptor `device_lock` may hold none. Waits on `clock`.
  PosixDevicePort(Descriptor fd, bool terminal, const ResolvedPort& port,
                  std::optional<dev_t> number, Descriptor device_lock, clock::Clock& clock)
      : CharacterPort(port.line),
        clock_(clock),
        owned_fd_(std::move(fd)),
        fd_(owned_fd_.get()),
        terminal_(terminal),
        port_(port),
        number_(number),
        character_ms_(line_time_ms(1, port.line)),
        device_lock_(std::move(device_lock)) {}

  ~PosixDevicePort() override {
    // Let go, the device may be another run's now: its output is not ours
    // to wait for or discard, nor its exclusive mode ours to end.
    if (terminal_ && held_) {
      finish_output();
      // The exclusive mode stays with the device, not with us: left set, it
      // would keep every later user out for as long as anyone has it open.
      ::ioctl(fd_, TIOCNXCL);
    }
    // Closing the device releases the lock on it, then the one on its number.
    owned_fd_.reset();
    device_lock_.reset();
  }

  // The device stays open, so its modem lines stay as the line set them:
  // closing and opening it again could raise DTR and RTS on the way, which
  // an interface may key the transmitter from.
  void let_go() override {
    if (!held_) return;
    if (terminal_) {
      // Whatever this run wrote leaves before another run may write.
      finish_output();
      ::ioctl(fd_, TIOCNXCL);
    }
    ::flock(fd_, LOCK_UN);
    device_lock_.reset();
    held_ = false;
  }

  Result<> take_back() override {
    if (held_) return Done{};
    const clock::Deadline deadline(clock_, lock_wait_ms);
    // The lock file is opened afresh: the one let go may have been taken
    // away meanwhile, and the runs since then meet at the new one.
    Result<Descriptor> lock = hold_device(fd_, number_, deadline);
    if (!lock) return lock.failure();
    device_lock_ = std::move(*lock);
    held_ = true;
    // Another run may have set the line its own way meanwhile: the text goes
    // out on this run's line.
    if (terminal_) return set_up_terminal(fd_, port_);
    return Done{};
  }

 protected:
  LineStatus write_byte(std::uint8_t byte, int bound_ms) override {
    // The bound starts at the first wait: a byte the driver takes at once
    // costs no look at the clock.
    std::optional<clock::Deadline> deadline;
    for (;;) {
      const ssize_t n = ::write(fd_, &byte, 1);
      if (n == 1) return LineStatus::done;
      if (n < 0 && errno == EINTR) continue;
      // A terminal that has hung up (or an adapter unplugged) says EIO.
      if (n < 0 && errno == EIO && terminal_) return hung_up();
      if (n < 0 && errno != EAGAIN) return fail(errno);
      // The driver's buffer is full: wait for room, within the bound.
      if (!deadline) deadline.emplace(clock_, bound_ms);
      const int left = deadline->left_ms();
      if (left == 0) return held_back();
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, left) < 0 && errno != EINTR) return fail(errno);
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return hung_up();
      // Room that comes after the bound (the run was stopped meanwhile)
      // comes too late for this character.
      if (deadline->passed()) return held_back();
    }
  }

  bool take_waiting(std::uint8_t& byte) override {
    // Reading a path with no line (a FIFO we also write) would take back
    // our own bytes.
    if (!terminal_) return false;
    // One call: the device is non-blocking with no minimum and no timer,
    // so a read with nothing waiting comes back at once, empty. An error
    // (a line that hung up) reads as nothing waiting: the write after it
    // meets it and says so.
    ssize_t n;
    do {
      n = ::read(fd_, &byte, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1;
  }

 public:
  LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    if (!terminal_) return LineStatus::timed_out;
    const clock::Deadline deadline(clock_, bound_ms);
    char buffer[256];
    for (;;) {
      const std::size_t room = most < sizeof buffer ? most : sizeof buffer;
      const ssize_t n = ::read(fd_, buffer, room);
      if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return LineStatus::done;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return errno == EIO ? hung_up() : fail(errno);
      const int left = deadline.left_ms();
      if (left == 0) return LineStatus::timed_out;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, left) < 0 && errno != EINTR) return fail(errno);
      if ((p.revents & POLLIN) == 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        return hung_up();
      }
    }
  }

 protected:
  LineStatus wait_ready(int bound_ms) override { return drain(bound_ms); }

  LineStatus drain(int bound_ms) override {
    if (!terminal_) return LineStatus::done;
    // An empty queue, as before most characters, costs no look at the
    // clock: the bound starts at the first wait. The queue is polled once a
    // character time: it cannot empty faster.
    std::optional<clock::Deadline> deadline;
    while (output_queued() > 0) {
      if (!deadline) deadline.emplace(clock_, bound_ms);
      const int left = deadline->left_ms();
      if (left == 0) return held_back();
      clock_.sleep_ms(std::min<long>(character_ms_ > 0 ? character_ms_ : 1, left));
    }
    return LineStatus::done;
  }

 private:
  LineStatus fail(int error) {
    return set_failure(FailureKind::system, system_reason(error), error);
  }
  LineStatus hung_up() { return set_failure(FailureKind::closed, std::string(hung_up_reason)); }

  // Output that did not go in time: with hardware flow control and CTS
  // low, the radio is holding it back, which says what to look at; where
  // the device cannot tell its CTS, a time-out like any other.
  LineStatus held_back() {
    int lines = 0;
    if (port_.line.rtscts && ::ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CTS) == 0) {
      return set_failure(FailureKind::refused, std::string(cts_low_reason));
    }
    return LineStatus::timed_out;
  }

  // Characters in the output queue not yet handed to the line; an error
  // reads as empty, so that the write itself meets and reports it.
  int output_queued() const {
    int queued = 0;
    return ::ioctl(fd_, TIOCOUTQ, &queued) == 0 ? queued : 0;
  }

  // Before closing: let the queue empty (bounded), then wait for the last
  // few characters in the UART, which tcdrain does; if the queue is stuck,
  // discard it so that close does not wait its own 30 s for it.
  void finish_output() {
    if (drain(drain_bound_ms) != LineStatus::done) {
      ::tcflush(fd_, TCOFLUSH);
      return;
    }
    while (::tcdrain(fd_) != 0 && errno == EINTR) {
    }
  }

  clock::Clock& clock_;
  Descriptor owned_fd_;
  int fd_;
  bool terminal_;
  ResolvedPort port_;
  std::optional<dev_t> number_;
  bool held_ = true;  // for this run alone, until it is let go
  long character_ms_;
  Descriptor device_lock_;
};

// Opens `path` for reading and writing: no controlling terminal, and no
// wait on carrier detect. A device that another program holds exclusively
// (EBUSY) is tried again every lock_retry_ms until `deadline`: its lock
// file, already held, did not keep that program out. A name that is not there is a
// dry run into a new file when `new_file` says one may be made (file:PATH),
// else a name not found, with a hint at what may have been meant.
Result<Descriptor> open_path(const std::string& path, bool new_file,
                             const clock::Deadline& deadline) {
  constexpr int open_flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd;
  for (;;) {
    fd = ::open(path.c_str(), open_flags);
    if (fd >= 0) return Descriptor(fd);
    if (errno == EINTR) continue;
    if (errno != EBUSY || deadline.passed()) break;
    deadline.clock().sleep_ms(lock_retry_ms);
  }
  if (errno == ENOENT && !new_file) {
    return Failure{cannot_open(system_reason(ENOENT)) + missing_path_hint(path)};
  }
  if (errno == ENOENT) {
    fd = create_dry_run_file(path, open_flags);
    if (fd >= 0) return Descriptor(fd);
    // A folder that is not there either, or a name that is taken after
    // all (a dangling link, /dev): the name is still not to be found.
    if (errno != EEXIST && errno != ENOENT) return Failure{cannot_create(system_reason(errno))};
    errno = ENOENT;
  }
  const int error = errno;
  if (error == EBUSY) return Failure{busy(), FailureKind::busy};
  std::string problem = cannot_open(system_reason(error));
  if (error == EACCES || error == EPERM) problem += permission_hint(path);
  return Failure{problem};
}

class PosixSerialService final : public SerialService {
 public:
  using SerialService::SerialService;

  std::string default_device(int number) const override {
    return "/dev/ttyS" + std::to_string(number - 1);
  }

  std::shared_ptr<Network> network() override { return make_host_network(clock()); }

  Result<std::unique_ptr<Port>> open_device(const ResolvedPort& port) override {
    const clock::Deadline deadline(clock(), lock_wait_ms);
    // Its lock file is waited for before the device is opened: while
    // another run holds it, the device refuses every other open but root's.
    Result<NumberLock> early = lock_before_open(port.device, deadline);
    if (!early) return early.failure();
    Result<Descriptor> opened = open_path(port.device, port.new_file, deadline);
    if (!opened) return opened.failure();
    Descriptor fd = above_standard_streams(std::move(*opened));
    if (!fd) return Failure{cannot_open(system_reason(errno))};
    // What isatty asks, through the call that sets the line later anyway.
    termios attributes{};
    const bool terminal = ::tcgetattr(fd.get(), &attributes) == 0;
    std::optional<dev_t> number;
    if (dev_t device{}; device_number(fd.get(), terminal, device)) number = device;
    Result<Descriptor> device_lock = hold_device(fd.get(), number, deadline, std::move(*early));
    if (!device_lock) return device_lock.failure();
    if (terminal) {
      if (Result<> set = set_up_terminal(fd.get(), port); !set) return Failure{set.problem()};
    } else {
      // Not a terminal: written as it is, which makes dry runs easy. A file
      // grows run by run.
      struct stat st {};
      if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_APPEND);
      }
    }
    return std::unique_ptr<Port>(std::make_unique<PosixDevicePort>(
        std::move(fd), terminal, port, number, std::move(*device_lock), clock()));
  }
};

}  // namespace

std::string_view default_device_pattern() { return "/dev/ttyS<n-1>"; }

std::unique_ptr<SerialService> make_host_serial_service(clock::Clock& clock) {
  return std::make_unique<PosixSerialService>(clock);
}

}  // namespace zorvik::serial
