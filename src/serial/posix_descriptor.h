#pragma once
// What every POSIX file of the serial side shares: a descriptor that closes
// itself, the system's reason for an errno, and a descriptor kept off the
// standard streams' numbers.

#include <string>

#include "serial/owned.h"

namespace zorvik::serial {

// A file descriptor (none when below 0), closed when it goes, keeping
// errno as it was, so that a failure's reason survives the cleanup.
struct DescriptorTraits {
  using Value = int;
  static int none() { return -1; }
  static bool valid(int fd) { return fd >= 0; }
  static void close(int fd);
};
using Descriptor = Owned<DescriptorTraits>;

// strerror's words for `error` ("No space left on device").
std::string system_reason(int error);

// A program started with standard input, output or error closed gets the
// next descriptor on that number, and would then echo to the radio, take
// the radio's bytes for the operator's replies or report to it. `fd` is
// moved above them, so the closed stream stays closed and its reads and
// writes fail. No descriptor (with errno set) when it cannot be moved.
Descriptor above_standard_streams(Descriptor fd);

}  // namespace zorvik::serial
