/* Runs one or more commands many times, interleaved (A B A B ...) so that a
 * machine that slows down or speeds up during the benchmark weighs on all of
 * them alike, and reports each one's median wall time, its spread and its
 * peak memory.
 *
 * Each run is a fresh fork and exec with standard input, output and error on
 * /dev/null. Before its command, a command may have words NAME=VALUE, set in
 * its environment (no env(1) in between), and a word <FILE: its standard
 * input is then a pipe that a helper fills with FILE's contents, started
 * before the command so that the pipe is full when the command first reads.
 * The time of one run is from just before the command's fork to the return
 * of wait4; its peak memory is the child's maximum resident set size as
 * wait4 reports it.
 *
 *   measure RUNS -- [NAME=VALUE...] [<FILE] COMMAND [WORD...] [-- ...]...
 *
 * One run of each is made first and not counted. Prints one line per
 * command, in the order given:
 *   median_us=M min_us=m p25_us=a p75_us=b max_us=x max_rss_kb=K failures=F
 * where F counts runs that did not exit with status 0.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { most_commands = 8 };

struct Command {
  char** environment; /* NAME=VALUE words, up to the first that is not one */
  int environment_count;
  const char* input; /* what a pipe feeds its standard input, or NULL */
  size_t input_size;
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
  fprintf(stderr,
          "usage: measure RUNS -- [NAME=VALUE...] [<FILE] COMMAND [WORD...] [-- ...]...\n");
  return 2;
}

static char* read_whole(const char* path, size_t* size) {
  const int fd = open(path, O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return NULL;
  char* data = malloc((size_t)st.st_size + 1);
  size_t done = 0;
  while (data != NULL && done < (size_t)st.st_size) {
    const ssize_t n = read(fd, data + done, (size_t)st.st_size - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  close(fd);
  *size = done;
  return data;
}

/* A child that writes `size` bytes of `data` into `fd` and exits. */
static pid_t feed(int fd, int other, const char* data, size_t size) {
  const pid_t pid = fork();
  if (pid == 0) {
    close(other);
    signal(SIGPIPE, SIG_DFL);
    size_t done = 0;
    while (done < size) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) _exit(1);
      done += (size_t)n;
    }
    _exit(0);
  }
  return pid;
}

static void run_once(struct Command* command, int run, int null_fd) {
  int input = null_fd;
  int pipe_ends[2] = {-1, -1};
  pid_t feeder = -1;
  if (command->input != NULL) {
    if (pipe(pipe_ends) != 0) {
      perror("measure: pipe");
      exit(1);
    }
    feeder = feed(pipe_ends[1], pipe_ends[0], command->input, command->input_size);
    input = pipe_ends[0];
  }
  const long long start = now_ns();
  const pid_t pid = fork();
  if (pid < 0) {
    perror("measure: fork");
    exit(1);
  }
  if (pid == 0) {
    dup2(input, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    for (int i = 0; i < command->environment_count; ++i) putenv(command->environment[i]);
    execv(command->argv[0], command->argv);
    _exit(127);
  }
  if (pipe_ends[0] >= 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
  }
  int status = 0;
  struct rusage used;
  if (wait4(pid, &status, 0, &used) != pid) {
    perror("measure: wait4");
    exit(1);
  }
  const long long took = now_ns() - start;
  if (feeder > 0) waitpid(feeder, NULL, 0);
  if (run < 0) return; /* the run not counted */
  command->times_ns[run] = took;
  if (used.ru_maxrss > command->max_rss_kb) command->max_rss_kb = used.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++command->failures;
}

static double at_fraction(const long long* sorted, int runs, double fraction) {
  const int i = (int)(fraction * (runs - 1) + 0.5);
  return sorted[i] / 1000.0;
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
    if (count == most_commands) return usage();
    struct Command* c = &commands[count];
    memset(c, 0, sizeof *c);
    int at = i + 1;
    c->environment = argv + at;
    while (at < argc && strchr(argv[at], '=') != NULL && argv[at][0] != '/' &&
           strcmp(argv[at], "--") != 0) {
      ++c->environment_count;
      ++at;
    }
    if (at < argc && argv[at][0] == '<') {
      c->input = read_whole(argv[at] + 1, &c->input_size);
      if (c->input == NULL) {
        fprintf(stderr, "measure: cannot read %s\n", argv[at] + 1);
        return 2;
      }
      ++at;
    }
    if (at >= argc || strcmp(argv[at], "--") == 0) return usage();
    c->argv = argv + at;
    c->times_ns = calloc((size_t)runs, sizeof(long long));
    ++count;
  }

  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd < 0) return 1;
  for (int c = 0; c < count; ++c) run_once(&commands[c], -1, null_fd);
  for (int run = 0; run < runs; ++run) {
    for (int c = 0; c < count; ++c) run_once(&commands[c], run, null_fd);
  }
  for (int c = 0; c < count; ++c) {
    long long* t = commands[c].times_ns;
    qsort(t, (size_t)runs, sizeof *t, by_value);
    const long long median = runs % 2 ? t[runs / 2] : (t[runs / 2 - 1] + t[runs / 2]) / 2;
    printf("median_us=%.1f min_us=%.1f p25_us=%.1f p75_us=%.1f max_us=%.1f max_rss_kb=%ld "
           "failures=%d\n",
           median / 1000.0, t[0] / 1000.0, at_fraction(t, runs, 0.25),
           at_fraction(t, runs, 0.75), t[runs - 1] / 1000.0, commands[c].max_rss_kb,
           commands[c].failures);
  }
  return 0;
}
