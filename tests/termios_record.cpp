// A library preloaded into the program under test (LD_PRELOAD) that writes
// down the framing of every termios it hands the kernel, one line per
// tcsetattr ("7E1"), to the file named in TERMIOS_RECORD, then lets the call
// through. A pseudo-terminal's driver keeps 8 data bits and no parity
// whatever it is asked, so what the program asked for can only be seen
// here.

#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int tcsetattr(int fd, int actions, const struct termios* t) {
  using Real = int (*)(int, int, const struct termios*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (const char* path = std::getenv("TERMIOS_RECORD"); path != nullptr && t != nullptr) {
    const tcflag_t size = t->c_cflag & CSIZE;
    char line[4] = {size == CS5   ? '5'
                    : size == CS6 ? '6'
                    : size == CS7 ? '7'
                                  : '8',
                    (t->c_cflag & PARENB) == 0   ? 'N'
                    : (t->c_cflag & PARODD) != 0 ? 'O'
                                                 : 'E',
                    (t->c_cflag & CSTOPB) != 0 ? '2' : '1', '\n'};
    const int out = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out >= 0) {
      if (::write(out, line, sizeof line) != static_cast<ssize_t>(sizeof line)) {
      }
      ::close(out);
    }
  }
  return real(fd, actions, t);
}
