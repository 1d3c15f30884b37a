// What Linux tells of a terminal device: the majors of its pseudo-terminals
// and, through TIOCGDEV, the terminal a name such as /dev/tty stands for.

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "serial/posix_device_facts.h"

namespace zorvik::serial {

bool is_pseudo_terminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // Unix98 pseudo-terminal slaves (/dev/pts/N): majors 136 to 143.
  return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

bool terminal_device_number(int fd, dev_t& device) {
  unsigned int number = 0;
  if (::ioctl(fd, TIOCGDEV, &number) != 0) return false;
  device = static_cast<dev_t>(number);
  return true;
}

std::string device_number_name(dev_t device) {
  return std::to_string(major(device)) + "-" + std::to_string(minor(device));
}

}  // namespace zorvik::serial
