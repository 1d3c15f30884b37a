#pragma once
// A device held for one run alone. Another run sending on the same device
// would interleave its characters with ours and garble both commands, so a
// run holds it while the line is set up and while a command is on its way
// and is confirmed, at two levels: a lock file named by the device's
// number (so that every name of one device meets the same lock), then the
// device itself, always in that order, so that two runs never each hold
// one and wait for the other. The lock file's hygiene (nothing but a
// regular file of ours, open to every user's runs) is kept here too.
//
// A second run waits its turn, until a deadline, asleep in the system's
// lock call: it wakes as soon as the holder lets go, with no polling. The
// lock file is waited for before the device is opened, since a holder's
// exclusive mode (TIOCEXCL) refuses every other open but root's.

#include <sys/types.h>

#include <optional>
#include <string>

#include "clock/clock.h"
#include "serial/posix_descriptor.h"
#include "serial/result.h"

namespace zorvik::serial {

// The device number behind `fd`, which names its lock file: for a terminal
// the one the kernel uses, where it says, else the node's; false for
// anything that is not a character device.
bool device_number(int fd, bool terminal, dev_t& device);

// The first level, taken before the device is opened: the lock file of
// `number` (none when the path is no device, or when no lock file could be
// made; then `fd` holds none too).
struct NumberLock {
  std::optional<dev_t> number;
  Descriptor fd;
};

// Waits until `deadline` for the lock file of the character device at
// `path` (links followed) and holds it; nothing for a path that is not a
// device, or that names whatever terminal the caller has (/dev/tty), whose
// number is known only once it is open. A problem as hold_device gives.
Result<NumberLock> lock_before_open(const std::string& path, const clock::Deadline& deadline);

// Holds the device open at `fd` for this run alone, waiting for another run
// until `deadline`: first the lock file of its `number` (when it has one),
// which `early` may hold already (lock_before_open; one of another number
// is let go before this one is waited for), then the device itself.
// Returns the lock file's descriptor, which holds the first level until it
// is closed (none when there is no number, or no lock file can be made); or
// a problem in the words port_problems.h gives: busy when another run still
// held it at `deadline`; a lock file that is there but not one to use, with
// what to do about it; a limit of the system's met on the way (too many
// open files), in its words.
Result<Descriptor> hold_device(int fd, const std::optional<dev_t>& number,
                               const clock::Deadline& deadline, NumberLock early = {});

}  // namespace zorvik::serial
