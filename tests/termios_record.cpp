// A library preloaded into the program under test (LD_PRELOAD) that writes
// down the framing of every termios it hands the kernel, one line per
// tcsetattr ("7E1", "8N2 rtscts" with hardware flow control), and every
// modem line it raises or lowers ("TIOCMBIC DTR RTS"), to the file named in
// TERMIOS_RECORD, then lets the call through. A pseudo-terminal's driver
// keeps 8 data bits and no parity whatever it is asked, and has no modem
// lines at all, so what the program asked for can only be seen here.
// TERMIOS_RECORD_CTS_LOW makes the terminal's modem lines read with CTS low.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <string>

namespace {

void record(const std::string& line) {
  const char* path = std::getenv("TERMIOS_RECORD");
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
  return real(fd, actions, t);
}
