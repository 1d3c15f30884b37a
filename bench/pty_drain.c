/* A stand-in radio for the benchmark: opens a pseudo-terminal, prints the
 * slave's device path (and links it at PATH when given), then reads and
 * throws away everything written to the slave until SIGTERM or SIGINT, when
 * it prints the byte count to standard error and exits. With RECORD, what it
 * reads is also written to that file, so that the benchmark can check that
 * every text came whole. The slave is open to every user, so that runs as an
 * ordinary user reach it too.
 *
 * The slave is held open for the whole life of the helper, so the line keeps
 * the settings the programs under test give it between their runs and the
 * master never sees a hang-up when one of them closes it.
 *
 *   pty_drain [PATH [RECORD]]
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

static volatile sig_atomic_t stop = 0;

static void on_signal(int signal_number) {
  (void)signal_number;
  stop = 1;
}

int main(int argc, char** argv) {
  int master, slave;
  char name[256];
  if (openpty(&master, &slave, name, NULL, NULL) != 0) {
    perror("pty_drain: openpty");
    return 1;
  }
  struct termios t;
  tcgetattr(master, &t);
  cfmakeraw(&t);
  tcsetattr(master, TCSANOW, &t);

  if (chmod(name, 0666) != 0) {
    perror("pty_drain: chmod");
    return 1;
  }
  const char* link_path = argc > 1 ? argv[1] : NULL;
  int record = -1;
  if (argc > 2) {
    record = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (record < 0) {
      perror("pty_drain: record");
      return 1;
    }
  }
  if (link_path != NULL) {
    unlink(link_path);
    if (symlink(name, link_path) != 0) {
      perror("pty_drain: symlink");
      return 1;
    }
  }

  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_signal; /* no SA_RESTART: poll returns EINTR */
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);

  printf("%s\n", name);
  fflush(stdout);

  unsigned long long total = 0;
  char buffer[4096];
  while (!stop) {
    /* A bounded wait, so a signal that slips in between the check and the
     * poll costs at most this long. */
    struct pollfd p = {master, POLLIN, 0};
    const int ready = poll(&p, 1, /*timeout_ms=*/200);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) total += (unsigned long long)n;
    if (n > 0 && record >= 0 && write(record, buffer, (size_t)n) != n) {
      perror("pty_drain: record");
      return 1;
    }
  }
  if (link_path != NULL) unlink(link_path);
  fprintf(stderr, "pty_drain: %llu bytes drained from %s\n", total, name);
  return 0;
}
