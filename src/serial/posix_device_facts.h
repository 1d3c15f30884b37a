#pragma once
// What a POSIX host can tell of a terminal device beyond what POSIX says.
// Linux tells more (linux_device_facts.cpp); elsewhere the portable
// answers (posix_device_facts.cpp) are used.

#include <sys/types.h>

#include <string>

#include "serial/result.h"

namespace zorvik::serial {

// Whether `fd` is the terminal side of a pseudo-terminal. Its kernel driver
// carries bytes, not a framed line, and always keeps 8 data bits and no
// parity whatever is asked; the speed and stop bits it keeps as set.
bool is_pseudo_terminal(int fd);

// The number the kernel uses for the terminal `fd` (so /dev/tty gives the
// terminal it stands for); false where the host cannot tell.
bool terminal_device_number(int fd, dev_t& device);

// Whether the device `device` stands for another, which depends on who
// opens it: the caller's own terminal (/dev/tty), the console, the
// terminal in front. Which one it is, its terminal_device_number says once
// it is open.
bool names_the_callers_terminal(dev_t device);

// A name for `device` that a lock file can carry ("136-3").
std::string device_number_name(dev_t device);

// Sets both directions of the terminal `fd` to `speed` bits per second, a
// speed with no termios constant (a driver may take 250000 or 31250 baud),
// and reads it back; or why not, in the system's words.
Result<> set_custom_speed(int fd, long speed);

}  // namespace zorvik::serial
