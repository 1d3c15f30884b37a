#pragma once
// A device held for one run alone. Another run sending on the same device
// would interleave its characters with ours and garble both commands, so a
// run holds it while the line is set up and while a command is on its way
// and is confirmed, at two levels: a lock file named by the device's
// number (so that every name of one device meets the same lock), then the
// device itself, always in that order, so that two runs never each hold
// one and wait for the other. A second run waits its turn, until a
// deadline. The lock file's hygiene (nothing but a regular file of ours,
// open to every user's runs) is kept here too.

#include <sys/types.h>

#include <optional>

#include "clock/clock.h"
#include "serial/posix_descriptor.h"
#include "serial/result.h"

namespace zorvik::serial {

// The device number behind `fd`, which names its lock file: for a terminal
// the one the kernel uses, where it says, else the node's; false for
// anything that is not a character device.
bool device_number(int fd, bool terminal, dev_t& device);

// Holds the device open at `fd` for this run alone, waiting for another run
// until `deadline`: first the lock file of its `number` (when it has one),
// then the device itself. Returns the lock file's descriptor, which holds
// the first level until it is closed (none when there is no number, or no
// lock file can be made); or a problem in the words port_problems.h gives:
// busy when another run still held it at `deadline`, or a lock file that is
// there but not one to use, with what to do about it.
Result<Descriptor> hold_device(int fd, const std::optional<dev_t>& number,
                               const clock::Deadline& deadline);

}  // namespace zorvik::serial
