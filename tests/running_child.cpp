/*
 * Starts a child and gathers its output piecemeal into one result while a test waits on it,
 * signals it or feeds it. Waiting for text and finishing both read through the same poll step, so
 * what one has read stays in the result for the other. Finishing closes the input, drains the
 * outputs, collects the exit status and clears the process id, after which a further finish
 * returns the same result.
 */
#include "running_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zorvik::test_support {

RunningChild::RunningChild(const std::string& program, const ChildOptions& options)
    : output_full_(options.output_room.has_value()) {
  const StartedChild child = start_child(program, options);
  if (child.pid < 0) std::abort();
  pid_ = child.pid;
  in_ = child.in;
  out_ = child.out;
  err_ = child.err;
}

RunningChild::~RunningChild() {
  // With a bound of 0, a child that has already ended is collected, and one still running is
  // killed at the first look.
  if (pid_ > 0) finish(0);
}

void RunningChild::read_available(int wait_ms) {
  // A full output is not read until the end: reading it would let the
  // child go on.
  pollfd fds[2] = {{output_full_ ? -1 : out_, POLLIN, 0}, {err_, POLLIN, 0}};
  // poll skips negative descriptors, so with both outputs closed this is a plain sleep that paces
  // finish()'s loop.
  if (poll(fds, 2, wait_ms) <= 0) return;
  for (int i = 0; i < 2; ++i) {
    // A closed pipe may show POLLHUP without POLLIN; it must still be read to reach the end and be
    // marked -1, or finish() would loop on.
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
    } else {
      close(fds[i].fd);
      (i == 0 ? out_ : err_) = -1;
    }
  }
}

bool RunningChild::wait_for(const std::string& text, int bound_ms) {
  const long long deadline = now_ms() + bound_ms;
  for (;;) {
    const std::string& seen = output_full_ ? result_.err : result_.out;
    if (seen.find(text) != std::string::npos) return true;
    const long long left = deadline - now_ms();
    if (left <= 0 || (out_ < 0 && err_ < 0)) return false;
    // Slices of at most 50 ms: with 30 ms left it waits 30, with 400 left it waits 50 and looks
    // again.
    read_available(static_cast<int>(left < 50 ? left : 50));
  }
}

void RunningChild::signal(int number) { kill(pid_, number); }

bool RunningChild::stop(int bound_ms) {
  if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return false;
  const long long deadline = now_ms() + bound_ms;
  for (;;) {
    // Looked at, not collected (WNOWAIT): how it ends is finish()'s.
    siginfo_t info{};
    const int looked =
        waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOHANG | WNOWAIT);
    // With WNOHANG, si_pid stays 0 while there is nothing to report; a child that exited instead
    // of stopping gives false.
    if (looked == 0 && info.si_pid == pid_) return info.si_code == CLD_STOPPED;
    if ((looked != 0 && errno != EINTR) || now_ms() >= deadline) return false;
    timespec pause{0, 1'000'000L};
    nanosleep(&pause, nullptr);
  }
}

void RunningChild::send_input(const std::string& text) {
  // A child that has already ended takes nothing: what it did is in the
  // result, which is what the test looks at.
  if (in_ >= 0) write_all(in_, text);
}

void RunningChild::close_input() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

ChildResult RunningChild::finish(int bound_ms) {
  if (pid_ <= 0) return result_;
  close_input();
  const long long deadline = now_ms() + bound_ms;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) break;
    if (now_ms() >= deadline) {
      result_.timed_out = true;
      // SIGKILL also ends a child that stop() left stopped.
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    // Reading while waiting keeps a child with much to write from blocking on a full pipe and
    // never ending.
    read_available(10);
  }
  output_full_ = false;  // now all of it can be read
  while (out_ >= 0 || err_ >= 0) read_available(100);
  if (WIFEXITED(status)) result_.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  pid_ = -1;
  return result_;
}

}  // namespace zorvik::test_support
