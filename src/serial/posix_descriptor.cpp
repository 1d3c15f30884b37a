/*
 * Keeps errno across a close, words errors, and moves low descriptors up.
 */
#include "serial/posix_descriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace zorvik::serial {

void DescriptorTraits::close(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
}

std::string system_reason(int error) { return std::strerror(error); }

Descriptor above_standard_streams(Descriptor fd) {
  if (!fd || fd.get() > STDERR_FILENO) return fd;
  // Takes the lowest free number from 3 up; the original closes when `fd` goes.
  return Descriptor(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

}  // namespace zorvik::serial
