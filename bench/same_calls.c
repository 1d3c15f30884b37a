/* A second reference for the benchmark: the C library calls that a plain
 * zorvik run makes, in the same order, and nothing else. Where the floor
 * shows the least any program sending the text must do, this shows what
 * zorvik's own behaviours ask of the system: the SIGPIPE catch, the lock
 * file's checks and the two locks, the line set and read back, the signal
 * hold, the bounded waits' clock, the one-call steps before each character
 * (a waiting byte taken, the output queue looked at), the echo, the drain.
 * What zorvik costs beyond this is its own code and the C++ runtime: the
 * arguments and settings, the command's table and builder, the checks
 * around each call.
 *
 * The list follows `strace zorvik 1 2` with ZORVIK_COM1 on a
 * pseudo-terminal, and on /dev/null (a device that is no terminal: no line
 * to set, no waiting byte or queue to look at), with standard output on
 * /dev/null; when a run's calls change, this changes with them. The lock
 * file must be there already, as it is after the first run.
 *
 *   same_calls DEVICE TEXT
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "raw_line.h"

static void on_signal(int number, siginfo_t* info, void* context) {
  (void)number;
  (void)info;
  (void)context;
}

static void now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
}

static void echo(const char* text, size_t size) { (void)!write(STDOUT_FILENO, text, size); }

/* A lock file's number, written by hand as zorvik does. */
static char* put_number(char* at, unsigned n) {
  char digits[12];
  int count = 0;
  do digits[count++] = (char)('0' + n % 10);
  while ((n /= 10) != 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  struct sigaction catching;
  memset(&catching, 0, sizeof catching);
  catching.sa_sigaction = on_signal;
  catching.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&catching.sa_mask);
  sigaction(SIGPIPE, &catching, NULL);
  now(); /* the output budget */
  now(); /* the bound on opening and locking */

  /* The device's number names its lock file, looked at before it is opened. */
  struct stat st;
  if (stat(argv[1], &st) != 0 || !S_ISCHR(st.st_mode)) return 1;
  /* In the system's lock directory, or in /tmp where that is not written. */
  const dev_t number = st.st_rdev;
  char lock_path[64];
  for (int place = 0;; ++place) {
    const char* dir = place == 0 ? "/run/lock/zorvik-dev-" : "/tmp/zorvik-dev-";
    const size_t dir_size = strlen(dir);
    memcpy(lock_path, dir, dir_size);
    char* end = put_number(lock_path + dir_size, major(number));
    *end++ = '-';
    end = put_number(end, minor(number));
    memcpy(end, ".lock", 6);
    if (lstat(lock_path, &st) == 0) break;
    if (place == 1) return 1;
  }
  const int lock = open(lock_path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (lock < 0 || fstat(lock, &st) != 0) return 1;
  if (flock(lock, LOCK_EX | LOCK_NB) != 0) return 1;

  const int fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 1;
  struct termios t;
  const int terminal = tcgetattr(fd, &t) == 0;
  if (!terminal && errno != ENOTTY) return 1;
  unsigned device = 0;
  if (terminal && ioctl(fd, TIOCGDEV, &device) != 0) return 1;
  if (!terminal && fstat(fd, &st) != 0) return 1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return 1;
  if (terminal) {
    struct termios back;
    if (set_raw_line(fd) != 0) return 1;
    if (tcgetattr(fd, &back) != 0) return 1;
    if (cfgetospeed(&back) != B4800) return 1;
  }
  if (fstat(fd, &st) != 0) return 1;
  if (terminal && ioctl(fd, TIOCEXCL) != 0) return 1;

  struct sigaction saved_pipe, saved_file_size;
  sigaction(SIGPIPE, &catching, &saved_pipe);
  sigaction(SIGXFSZ, &catching, &saved_file_size);
  sigset_t held, saved_mask;
  sigemptyset(&held);
  static const int ending[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                               SIGALRM,   SIGPROF, SIGVTALRM, SIGXCPU, SIGIO,   SIGPWR,
                               SIGSTKFLT, SIGTSTP, SIGTTIN,   SIGTTOU};
  for (size_t i = 0; i < sizeof ending / sizeof *ending; ++i) sigaddset(&held, ending[i]);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&held, s);
  sigprocmask(SIG_BLOCK, &held, &saved_mask);

  /* How the echo is written is chosen once. */
  if (fstat(STDOUT_FILENO, &st) != 0) return 1;
  now(); /* the bound on sending */
  echo("Command sent to radio = ", 24);
  const char* text = argv[2];
  const size_t length = strlen(text);
  for (size_t i = 0; i < length; ++i) {
    now();
    if (terminal) {
      char waiting;
      int queued = 0;
      if (read(fd, &waiting, 1) < 0 && errno != EAGAIN) return 1;
      if (ioctl(fd, TIOCOUTQ, &queued) != 0) return 1;
    }
    now();
    if (write(fd, text + i, 1) != 1) return 1;
    echo(text + i, 1);
  }
  if (terminal) {
    now(); /* the drain's bound */
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0 || ioctl(fd, TIOCOUTQ, &queued) != 0) return 1;
    while (tcdrain(fd) != 0 && errno == EINTR) {
    }
    if (ioctl(fd, TIOCNXCL) != 0) return 1;
  }
  if (close(fd) != 0 || close(lock) != 0) return 1;

  sigaction(SIGPIPE, &saved_pipe, NULL);
  sigaction(SIGXFSZ, &saved_file_size, NULL);
  sigprocmask(SIG_SETMASK, &saved_mask, NULL);
  return 0;
}
