// Device locking: the lock file of a device's number, then the device.

#include "serial/posix_device_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "serial/bounds.h"
#include "serial/port_problems.h"
#include "serial/posix_device_facts.h"

namespace zorvik::serial {

namespace {

// Another run sending on the same port would interleave its characters with
// ours and garble both commands, so the port is held exclusively while the
// line is set up and while a command is on its way and is confirmed. A
// second run waits its turn, until `deadline`.
bool lock_until(int fd, const clock::Deadline& deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (deadline.passed()) return false;
    deadline.clock().sleep_ms(lock_retry_ms);
  }
}

// Opens the lock file at `path`, making it when it is not there yet.
// Returns its descriptor; a problem when something else stands at that
// name (a FIFO or a device would hold the open, a link would lead the lock,
// or a change of mode, to another file); or no descriptor, with errno
// saying why, when the file can neither be found nor made there (a folder
// that cannot be written), so that the next place may be tried.
Result<Descriptor> open_lock_file(const std::string& path) {
  const std::string named = "the lock file " + path;
  // O_NONBLOCK: nothing planted there can make the open wait.
  constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // A file that is made or taken away between two looks is looked at
  // again, a few times: only someone racing the run keeps it changing.
  for (int look = 0; look < 5; ++look) {
    // Looked at before it is opened, so no device node is ever opened.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == EINTR) continue;
      if (errno != ENOENT) return Descriptor{};
      Descriptor made(::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666));
      if (made) {
        // Ours and new (O_EXCL): open to another user's runs whatever the
        // umask. A file that was already there is never changed.
        ::fchmod(made.get(), 0666);
        return made;
      }
      // Made by another run just now: opened as theirs.
      if (errno == EEXIST || errno == EINTR) continue;
      return Descriptor{};
    }
    if (S_ISLNK(st.st_mode)) {
      return Failure{named + " is a symbolic link, not a regular file: remove it"};
    }
    if (S_ISDIR(st.st_mode)) {
      return Failure{named + " is a directory, not a regular file: remove it"};
    }
    if (!S_ISREG(st.st_mode)) return Failure{named + " is not a regular file: remove it"};
    Descriptor fd(::open(path.c_str(), flags));
    if (!fd) {
      if (errno == EINTR) continue;
      // Taken away just now: made afresh.
      if (errno == ENOENT) continue;
      // There, but not to be used: taking the next place instead would let
      // the runs that can use it and those that cannot interleave.
      return Failure{named + " cannot be opened by you (" + system_reason(errno) + "): remove it"};
    }
    // What was opened, which may not be what was looked at.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return Failure{named + " is not a regular file: remove it"};
    }
    if (st.st_nlink != 1) {
      return Failure{named + " has " + std::to_string(st.st_nlink) +
                     " names (a hard link), not one: remove it"};
    }
    // Ours, root's, or one that another user's run made (open to all, as
    // every run leaves it): anything else was put there by someone else,
    // who can change it under the runs that use it.
    if ((st.st_mode & 07777) != 0666 && st.st_uid != 0 && st.st_uid != ::geteuid()) {
      return Failure{named + " belongs to user " + std::to_string(st.st_uid) +
                     ", not to you or root: remove it"};
    }
    return fd;
  }
  return Failure{named + " keeps changing: remove it"};
}

// One device can have several names (/dev/pts/3 and /dev/tty, a node made
// in a container, a by-id link), and a lock on the path's inode keeps out
// only runs that use the same node. So a run also locks a file named by the
// device's number, in the system's lock directory, or in /tmp when that
// cannot be written: always the same two places, whatever the caller's
// environment says, so that every run meets the same file. Returns its
// descriptor (locked); a problem when a lock file is there but not one to
// use, or when another run still held it at `deadline` (busy); or no
// descriptor when no lock file could be made or locked at all, which
// leaves only the lock on the device itself.
Result<Descriptor> lock_device_number(dev_t device, const clock::Deadline& deadline) {
  const std::string name = "zorvik-dev-" + device_number_name(device) + ".lock";
  for (const char* dir : {"/run/lock", "/tmp"}) {
    Result<Descriptor> opened = open_lock_file(std::string(dir) + "/" + name);
    if (!opened) return Failure{opened.problem()};
    if (!*opened) continue;
    Descriptor fd = above_standard_streams(std::move(*opened));
    if (!fd) continue;
    if (lock_until(fd.get(), deadline)) return fd;
    // Still held by another run; any other refusal (a signal at the end of
    // the wait, a file system with no locks) leaves the device's own lock.
    if (errno == EWOULDBLOCK) return Failure{busy()};
    return Descriptor{};
  }
  return Descriptor{};
}

}  // namespace

// The device number behind `fd`: for a terminal the one the kernel uses,
// where it says, else the node's.
bool device_number(int fd, bool terminal, dev_t& device) {
  if (terminal && terminal_device_number(fd, device)) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  device = st.st_rdev;
  return true;
}

// Holds the device open at `fd` for this run alone, waiting for another run
// until `deadline`: first the lock file of its `number` (when it has one),
// then the device itself, always in that order, so that two runs never
// each hold one and wait for the other. Returns the lock file's descriptor
// (none when there is no number, or no lock file can be made).
Result<Descriptor> hold_device(int fd, const std::optional<dev_t>& number,
                               const clock::Deadline& deadline) {
  Descriptor number_lock;
  if (number) {
    Result<Descriptor> lock = lock_device_number(*number, deadline);
    if (!lock) return Failure{lock.problem()};
    number_lock = std::move(*lock);
  }
  if (!lock_until(fd, deadline)) return Failure{busy()};
  return number_lock;
}

}  // namespace zorvik::serial
