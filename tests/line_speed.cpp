// termios2's definitions clash with <termios.h>, so they have a file of
// their own.

#include "line_speed.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zorvik::test_support {

LineSpeeds line_speeds(const std::string& path) {
  LineSpeeds speeds;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return speeds;
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) == 0) {
    speeds.input = static_cast<long>(t.c_ispeed);
    speeds.output = static_cast<long>(t.c_ospeed);
    speeds.custom = (t.c_cflag & CBAUD) == BOTHER;
  }
  ::close(fd);
  return speeds;
}

}  // namespace zorvik::test_support
