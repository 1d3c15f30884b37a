// What Linux tells of a terminal device: the majors of its pseudo-terminals,
// the numbers of the names that stand for another terminal and, through
// TIOCGDEV, the terminal a name such as /dev/tty stands for.

#include <sys/ioctl.h>
#include <sys/stat.h>

#include "serial/posix_device_facts.h"

namespace zorvik::serial {

namespace {

// A device number's major and minor, in the kernel's encoding, as the C
// library's major() and minor() read it. Those are calls when the program
// is optimized for size, and a run would bind them for this alone.
unsigned int major_of(dev_t device) {
  return static_cast<unsigned int>(((device >> 32) & 0xfffff000u) | ((device >> 8) & 0xfffu));
}
unsigned int minor_of(dev_t device) {
  return static_cast<unsigned int>(((device >> 12) & 0xffffff00u) | (device & 0xffu));
}

}  // namespace

bool is_pseudo_terminal(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  // Unix98 pseudo-terminal slaves (/dev/pts/N): majors 136 to 143.
  return major_of(st.st_rdev) >= 136 && major_of(st.st_rdev) <= 143;
}

bool terminal_device_number(int fd, dev_t& device) {
  unsigned int number = 0;
  if (::ioctl(fd, TIOCGDEV, &number) != 0) return false;
  device = static_cast<dev_t>(number);
  return true;
}

bool names_the_callers_terminal(dev_t device) {
  // /dev/tty (5, 0), /dev/console (5, 1) and /dev/tty0 (4, 0), as
  // Documentation/admin-guide/devices.txt numbers them.
  const unsigned int major = major_of(device);
  const unsigned int minor = minor_of(device);
  return (major == 5 && minor <= 1) || (major == 4 && minor == 0);
}

std::string device_number_name(dev_t device) {
  return std::to_string(major_of(device)) + "-" + std::to_string(minor_of(device));
}

}  // namespace zorvik::serial
