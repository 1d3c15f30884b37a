// Linux takes any speed through termios2 with BOTHER. Its definitions clash
// with <termios.h>, so they have a file of their own.

#include <asm/termbits.h>
#include <errno.h>
#include <sys/ioctl.h>

#include "serial/posix_descriptor.h"
#include "serial/posix_device_facts.h"

namespace zorvik::serial {

Result<> set_custom_speed(int fd, long speed) {
  if (speed <= 0) return Failure{system_reason(EINVAL)};
  struct termios2 t {};
  if (::ioctl(fd, TCGETS2, &t) != 0) return Failure{system_reason(errno)};
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = static_cast<speed_t>(speed);
  t.c_ospeed = static_cast<speed_t>(speed);
  int result;
  do {
    result = ::ioctl(fd, TCSETS2, &t);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return Failure{system_reason(errno)};
  // A driver may round to what its clock can make; more than 2% off is a
  // different speed, which the radio would not read.
  if (::ioctl(fd, TCGETS2, &t) != 0) return Failure{system_reason(errno)};
  const long got = static_cast<long>(t.c_ospeed);
  if (got * 50 < speed * 49 || got * 50 > speed * 51) return Failure{system_reason(EINVAL)};
  return Done{};
}

}  // namespace zorvik::serial
