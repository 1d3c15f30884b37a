/* Runs one or more commands many times, interleaved (A B A B ...) so that a
 * machine that slows down or speeds up during the benchmark weighs on all of
 * them alike, and reports each one's median wall time and peak memory.
 *
 * Each run is a fresh fork and exec with standard input, output and error on
 * /dev/null. The time of one run is from just before the fork to the return
 * of wait4; its peak memory is the child's maximum resident set size as
 * wait4 reports it.
 *
 *   measure RUNS -- COMMAND [WORD...] [-- COMMAND [WORD...]]...
 *
 * Prints one line per command, in the order given:
 *   median_us=M min_us=m max_rss_kb=K failures=F
 * where F counts runs that did not exit with status 0.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { most_commands = 8 };

struct Command {
  char** argv;
  long long* times_ns;
  long max_rss_kb;
  int failures;
};

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int by_value(const void* a, const void* b) {
  const long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

static int usage(void) {
  fprintf(stderr, "usage: measure RUNS -- COMMAND [WORD...] [-- COMMAND [WORD...]]...\n");
  return 2;
}

static void run_once(struct Command* command, int run, int null_fd) {
  const long long start = now_ns();
  const pid_t pid = fork();
  if (pid < 0) {
    perror("measure: fork");
    exit(1);
  }
  if (pid == 0) {
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execv(command->argv[0], command->argv);
    _exit(127);
  }
  int status = 0;
  struct rusage used;
  if (wait4(pid, &status, 0, &used) != pid) {
    perror("measure: wait4");
    exit(1);
  }
  command->times_ns[run] = now_ns() - start;
  if (used.ru_maxrss > command->max_rss_kb) command->max_rss_kb = used.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++command->failures;
}

int main(int argc, char** argv) {
  if (argc < 4 || strcmp(argv[2], "--") != 0) return usage();
  const int runs = atoi(argv[1]);
  if (runs < 1) return usage();

  /* Split the words at each "--" into commands, in place. */
  struct Command commands[most_commands];
  int count = 0;
  for (int i = 2; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    argv[i] = NULL;
    if (i + 1 >= argc || strcmp(argv[i + 1], "--") == 0) return usage();
    if (count == most_commands) return usage();
    commands[count].argv = argv + i + 1;
    commands[count].times_ns = calloc((size_t)runs, sizeof(long long));
    commands[count].max_rss_kb = 0;
    commands[count].failures = 0;
    ++count;
  }

  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd < 0) return 1;
  for (int run = 0; run < runs; ++run) {
    for (int c = 0; c < count; ++c) run_once(&commands[c], run, null_fd);
  }
  for (int c = 0; c < count; ++c) {
    long long* t = commands[c].times_ns;
    qsort(t, (size_t)runs, sizeof *t, by_value);
    const long long median = runs % 2 ? t[runs / 2] : (t[runs / 2 - 1] + t[runs / 2]) / 2;
    printf("median_us=%.1f min_us=%.1f max_rss_kb=%ld failures=%d\n", median / 1000.0,
           t[0] / 1000.0, commands[c].max_rss_kb, commands[c].failures);
  }
  return 0;
}
