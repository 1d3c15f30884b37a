// Device locking: the lock file of a device's number, then the device, each
// waited for asleep in the lock call, with a timer to end the wait.

#include "serial/posix_device_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "serial/bounds.h"
#include "serial/port_problems.h"
#include "serial/posix_device_facts.h"

namespace zorvik::serial {

namespace {

// A limit of the system's, or of the run's, met on the way: not the lock
// file's doing, so nothing is to be done about it there, and no other
// place would fare better.
bool is_system_limit(int error) {
  return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS ||
         error == ENOLCK;
}

#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
// The signal that ends a wait for a lock when its bound is out: one whose
// default is to be ignored, which nothing else in the program uses, so
// that one sent by someone else meanwhile changes nothing either.
constexpr int wake_signal = SIGURG;

// Marks its own timer's `fired` (the timer hands its address); any other
// SIGURG only interrupts.
void on_wake(int, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_TIMER && info->si_value.sival_ptr != nullptr) {
    *static_cast<volatile sig_atomic_t*>(info->si_value.sival_ptr) = 1;
  }
}

// While it lives, a call asleep in this process is interrupted (EINTR) once
// `ms` have passed on the monotonic clock (the one clock::host_clock reads),
// and after that once a millisecond: a call the first signal reached just
// before it went to sleep is woken by the next. The signal goes to the
// process, whose one thread is the one waiting. Where the timer cannot be
// had (armed() is false), nothing is changed.
class WakeTimer {
 public:
  explicit WakeTimer(int ms) {
    struct sigaction wake {};
    wake.sa_sigaction = on_wake;
    wake.sa_flags = SA_SIGINFO;  // no SA_RESTART: the call returns EINTR
    sigemptyset(&wake.sa_mask);
    if (::sigaction(wake_signal, &wake, &saved_action_) != 0) return;
    sigset_t just_it;
    sigemptyset(&just_it);
    sigaddset(&just_it, wake_signal);
    ::sigprocmask(SIG_UNBLOCK, &just_it, &saved_mask_);
    installed_ = true;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = wake_signal;
    event.sigev_value.sival_ptr = const_cast<sig_atomic_t*>(&fired_);
    if (::timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    created_ = true;
    itimerspec when{};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    when.it_interval.tv_nsec = 1000000L;
    armed_ = ::timer_settime(timer_, 0, &when, nullptr) == 0;
  }

  ~WakeTimer() {
    const int error = errno;
    if (created_) ::timer_delete(timer_);
    if (installed_) {
      ::sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
      ::sigaction(wake_signal, &saved_action_, nullptr);
    }
    errno = error;
  }

  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  bool armed() const { return armed_; }

  // Whether its time has come.
  bool fired() const { return fired_ != 0; }

 private:
  volatile sig_atomic_t fired_ = 0;
  struct sigaction saved_action_ {};
  sigset_t saved_mask_{};
  timer_t timer_{};
  bool installed_ = false;
  bool created_ = false;
  bool armed_ = false;
};
#else
// A host with no POSIX timers: the lock is tried every lock_retry_ms.
class WakeTimer {
 public:
  explicit WakeTimer(int) {}
  bool armed() const { return false; }
  bool fired() const { return false; }
};
#endif

enum class Locked { held, busy, failed };

// Locks `fd` for this run alone, asleep until another holder lets go or
// `deadline` comes: busy then; failed, with errno saying why, when the
// system refuses the lock itself. A signal that ends the run ends the wait
// with it, at once, as it would any other.
Locked lock_until(int fd, const clock::Deadline& deadline) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Locked::held;
  if (errno != EWOULDBLOCK && errno != EINTR) return Locked::failed;
  const int left = deadline.left_ms();
  if (left == 0) return Locked::busy;
  const WakeTimer timer(left);
  const int how = timer.armed() ? LOCK_EX : LOCK_EX | LOCK_NB;
  for (;;) {
    if (::flock(fd, how) == 0) return Locked::held;
    if (errno != EWOULDBLOCK && errno != EINTR) return Locked::failed;
    if (timer.fired() || deadline.passed()) return Locked::busy;
    if (!timer.armed()) deadline.sleep_ms(lock_retry_ms);
  }
}

// Opens the lock file at `path`, making it when it is not there yet.
// Returns its descriptor; a problem when something else stands at that
// name (a FIFO or a device would hold the open, a link would lead the lock,
// or a change of mode, to another file), or when a limit of the system's
// refuses it; or no descriptor, with errno saying why, when the file can
// neither be found nor made there (a folder that cannot be written, or that
// is full), so that the next place may be tried.
Result<Descriptor> open_lock_file(const std::string& path) {
  const std::string named = "the lock file " + path;
  // A refusal that is not the file's doing, in the system's words.
  const auto limit = [&named](int error) {
    return Failure{named + " cannot be opened: " + system_reason(error), FailureKind::system,
                   error};
  };
  // O_NONBLOCK: nothing planted there can make the open wait.
  constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // A file that is made or taken away between two looks is looked at
  // again, a few times: only someone racing the run keeps it changing.
  for (int look = 0; look < 5; ++look) {
    // Looked at before it is opened, so no device node is ever opened.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == EINTR) continue;
      if (is_system_limit(errno)) return limit(errno);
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
      if (is_system_limit(errno)) return limit(errno);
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
      if (is_system_limit(errno)) return limit(errno);
      // There, but not to be used: taking the next place instead would let
      // the runs that can use it and those that cannot interleave.
      return Failure{named + " cannot be opened by you (" + system_reason(errno) + "): remove it"};
    }
    // What was opened, which may not be what was looked at.
    if (::fstat(fd.get(), &st) != 0) return limit(errno);
    if (!S_ISREG(st.st_mode)) return Failure{named + " is not a regular file: remove it"};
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
    // Off the standard streams' numbers, which a run started with one of
    // them closed would hand it.
    Descriptor moved = above_standard_streams(std::move(fd));
    if (!moved) return limit(errno);
    return moved;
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
// use, when a limit of the system's refuses it, or when another run still
// held it at `deadline` (busy); or no descriptor when no lock file could be
// made or locked at all, which leaves only the lock on the device itself.
Result<Descriptor> lock_device_number(dev_t device, const clock::Deadline& deadline) {
  const std::string name = "zorvik-dev-" + device_number_name(device) + ".lock";
  for (const char* dir : {"/run/lock", "/tmp"}) {
    const std::string path = std::string(dir) + "/" + name;
    Result<Descriptor> opened = open_lock_file(path);
    if (!opened) return opened.failure();
    if (!*opened) continue;
    switch (lock_until(opened->get(), deadline)) {
      case Locked::held:
        return std::move(*opened);
      case Locked::busy:
        return Failure{busy(), FailureKind::busy};
      case Locked::failed:
        if (is_system_limit(errno)) {
          return Failure{"the lock file " + path + " cannot be locked: " + system_reason(errno),
                         FailureKind::system, errno};
        }
        // A file system with no locks leaves the device's own lock.
        return Descriptor{};
    }
  }
  return Descriptor{};
}

}  // namespace

bool device_number(int fd, bool terminal, dev_t& device) {
  if (terminal && terminal_device_number(fd, device)) return true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  device = st.st_rdev;
  return true;
}

Result<NumberLock> lock_before_open(const std::string& path, const clock::Deadline& deadline) {
  // Whatever is wrong with the path, the open that follows says.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return NumberLock{};
  if (names_the_callers_terminal(st.st_rdev)) return NumberLock{};
  Result<Descriptor> lock = lock_device_number(st.st_rdev, deadline);
  if (!lock) return lock.failure();
  return NumberLock{st.st_rdev, std::move(*lock)};
}

Result<Descriptor> hold_device(int fd, const std::optional<dev_t>& number,
                               const clock::Deadline& deadline, NumberLock early) {
  Descriptor number_lock;
  if (number && early.number == number) {
    // Held since before the open (or none could be made then).
    number_lock = std::move(early.fd);
  } else if (number) {
    // Never one held while another is waited for.
    early.fd.reset();
    Result<Descriptor> lock = lock_device_number(*number, deadline);
    if (!lock) return lock.failure();
    number_lock = std::move(*lock);
  }
  early.fd.reset();
  switch (lock_until(fd, deadline)) {
    case Locked::held:
      return number_lock;
    case Locked::busy:
      return Failure{busy(), FailureKind::busy};
    case Locked::failed:
      break;
  }
  return Failure{cannot_open(system_reason(errno)), FailureKind::system, errno};
}

}  // namespace zorvik::serial
