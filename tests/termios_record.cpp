// A library preloaded into the program under test (LD_PRELOAD) that writes
// down the framing of every termios it hands the kernel, one line per
// tcsetattr ("7E1", "8N2 rtscts" with hardware flow control), every modem
// line it raises or lowers ("TIOCMBIC DTR RTS"), to the file named in
// TERMIOS_RECORD, and every tcdrain and tcflush ("tcdrain", "tcflush
// output") to the file named in TERMIOS_RECORD_OUTPUT, then lets the call
// through. A pseudo-terminal's driver
// keeps 8 data bits and no parity whatever it is asked, has no modem lines
// at all, and always reports an empty output queue, so what the program
// asked for, and what it does with a queue that will not empty, can only be
// seen here. Made to happen, each by its variable:
//   TERMIOS_RECORD_CTS_LOW=1     the terminal's modem lines read with CTS low;
//   TERMIOS_RECORD_QUEUE_AFTER=K once K bytes were written to a terminal whose
//                                line was set, its output queue (TIOCOUTQ)
//                                reads as one character that never leaves;
//   TERMIOS_RECORD_REFUSE=EIO    tcsetattr fails with EIO (or EINVAL, ENOTTY);
//   TERMIOS_RECORD_KEEP_SPEED=1  tcsetattr takes all but the speed, which
//                                stays as it was, as a device that cannot
//                                run at the speed asked for.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The descriptors whose line was set, and the bytes written to each since.
constexpr int most_descriptors = 1024;
bool line_set[most_descriptors];
unsigned long long written[most_descriptors];

bool is_set(int fd) { return fd >= 0 && fd < most_descriptors && line_set[fd]; }

// Whether the output queue of `fd` is to read as stuck.
bool queue_stuck(int fd) {
  const char* after = std::getenv("TERMIOS_RECORD_QUEUE_AFTER");
  return after != nullptr && is_set(fd) && written[fd] >= std::strtoull(after, nullptr, 10);
}

// Appends `line` to the file named in the variable `where`.
void record(const std::string& line, const char* where = "TERMIOS_RECORD") {
  const char* path = std::getenv(where);
  if (path == nullptr) return;
  const int out = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (out < 0) return;
  if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
  }
  ::close(out);
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) __THROW {
  using Real = int (*)(int, unsigned long, void*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ioctl"));
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if ((request == TIOCMBIS || request == TIOCMBIC) && argument != nullptr) {
    const int bits = *static_cast<const int*>(argument);
    std::string line = request == TIOCMBIS ? "TIOCMBIS" : "TIOCMBIC";
    if (bits & TIOCM_DTR) line += " DTR";
    if (bits & TIOCM_RTS) line += " RTS";
    record(line + "\n");
  }
  if (request == TIOCOUTQ && argument != nullptr && queue_stuck(fd)) {
    *static_cast<int*>(argument) = 1;
    return 0;
  }
  // With TERMIOS_RECORD_CTS_LOW set, the terminal reads as a serial device
  // whose radio holds CTS low (a pseudo-terminal has no modem lines to read).
  if (request == TIOCMGET && argument != nullptr &&
      std::getenv("TERMIOS_RECORD_CTS_LOW") != nullptr) {
    *static_cast<int*>(argument) = TIOCM_DTR | TIOCM_RTS | TIOCM_DSR;
    return 0;
  }
  return real(fd, request, argument);
}

extern "C" int tcsetattr(int fd, int actions, const struct termios* t) {
  using Real = int (*)(int, int, const struct termios*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (t != nullptr) {
    const tcflag_t size = t->c_cflag & CSIZE;
    std::string line = {size == CS5   ? '5'
                        : size == CS6 ? '6'
                        : size == CS7 ? '7'
                                      : '8',
                        (t->c_cflag & PARENB) == 0   ? 'N'
                        : (t->c_cflag & PARODD) != 0 ? 'O'
                                                     : 'E',
                        (t->c_cflag & CSTOPB) != 0 ? '2' : '1'};
    if (t->c_cflag & CRTSCTS) line += " rtscts";
    record(line + "\n");
  }
  if (const char* refuse = std::getenv("TERMIOS_RECORD_REFUSE")) {
    errno = std::strcmp(refuse, "EINVAL") == 0   ? EINVAL
            : std::strcmp(refuse, "ENOTTY") == 0 ? ENOTTY
                                                 : EIO;
    return -1;
  }
  struct termios asked = t != nullptr ? *t : termios{};
  struct termios before {};
  if (t != nullptr && std::getenv("TERMIOS_RECORD_KEEP_SPEED") != nullptr &&
      ::tcgetattr(fd, &before) == 0) {
    cfsetispeed(&asked, cfgetispeed(&before));
    cfsetospeed(&asked, cfgetospeed(&before));
  }
  const int result = real(fd, actions, t != nullptr ? &asked : nullptr);
  if (result == 0 && fd >= 0 && fd < most_descriptors) {
    line_set[fd] = true;
    written[fd] = 0;
  }
  return result;
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Real = ssize_t (*)(int, const void*, size_t);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "write"));
  const ssize_t n = real(fd, data, size);
  if (n > 0 && is_set(fd)) written[fd] += static_cast<unsigned long long>(n);
  return n;
}

extern "C" int close(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "close"));
  if (fd >= 0 && fd < most_descriptors) line_set[fd] = false;
  return real(fd);
}

extern "C" int tcdrain(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcdrain"));
  record("tcdrain\n", "TERMIOS_RECORD_OUTPUT");
  return real(fd);
}

extern "C" int tcflush(int fd, int queue) {
  using Real = int (*)(int, int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcflush"));
  record(queue == TCOFLUSH   ? "tcflush output\n"
         : queue == TCIFLUSH ? "tcflush input\n"
                             : "tcflush both\n",
         "TERMIOS_RECORD_OUTPUT");
  return real(fd, queue);
}
