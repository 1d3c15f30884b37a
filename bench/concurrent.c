/* Starts one command N times, all at once or one after another, and waits
 * for every run: for the benchmark's rows of runs that share one port. With
 * -u USER it first becomes that user (it must start as root), so that the
 * runs are an ordinary user's. Exits 0 when every run exited 0, else 1.
 *
 *   concurrent [-u USER] N at-once|in-turn COMMAND [WORD...]
 */
#define _GNU_SOURCE
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int usage(void) {
  fprintf(stderr, "usage: concurrent [-u USER] N at-once|in-turn COMMAND [WORD...]\n");
  return 2;
}

static pid_t start(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv);
    _exit(127);
  }
  return pid;
}

static int succeeded(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-u") == 0) {
    const struct passwd* user = getpwnam(argv[2]);
    if (user == NULL || setgroups(0, NULL) != 0 || setgid(user->pw_gid) != 0 ||
        setuid(user->pw_uid) != 0) {
      perror("concurrent: cannot become that user");
      return 1;
    }
    first = 3;
  }
  if (argc < first + 3) return usage();
  const int runs = atoi(argv[first]);
  const int at_once = strcmp(argv[first + 1], "at-once") == 0;
  if (runs < 1 || runs > 1000 || (!at_once && strcmp(argv[first + 1], "in-turn") != 0)) {
    return usage();
  }
  char** command = argv + first + 2;
  pid_t pids[1000];
  int failed = 0;
  for (int i = 0; i < runs; ++i) {
    pids[i] = start(command);
    if (!at_once) failed |= !succeeded(pids[i]);
  }
  if (at_once) {
    for (int i = 0; i < runs; ++i) failed |= !succeeded(pids[i]);
  }
  return failed;
}
