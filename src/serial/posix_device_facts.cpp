// The portable answers, for a POSIX host that is not Linux: no terminal is
// known to be a pseudo-terminal (so every setting is read back), the
// device's number is the node's, and a speed with no termios constant is
// not to be had.

#include "serial/posix_device_facts.h"

namespace zorvik::serial {

bool is_pseudo_terminal(int) { return false; }

bool terminal_device_number(int, dev_t&) { return false; }

bool names_the_callers_terminal(dev_t) { return false; }

std::string device_number_name(dev_t device) {
  return std::to_string(static_cast<unsigned long long>(device));
}

Result<> set_custom_speed(int, long) { return Failure{"not supported here"}; }

}  // namespace zorvik::serial
