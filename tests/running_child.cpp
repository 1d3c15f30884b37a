#include "running_child.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace zorvik::test_support {

namespace {
// Pipes and fork under one lock, as run_child does, so that no child holds
// another's pipe ends.
std::mutex start_mutex;

constexpr int pipe_page = 4096;
}  // namespace

RunningChild::RunningChild(const std::string& program, const StartOptions& options)
    : output_full_(options.output_full) {
  const GuardedExec command(program, options.args, options.environment);
  int in[2], out[2], err[2];
  const std::lock_guard<std::mutex> hold(start_mutex);
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    std::abort();
  }
  if (options.output_full) {
    // One page, filled: the child's first write to it finds no room.
    if (fcntl(out[1], F_SETPIPE_SZ, pipe_page) != pipe_page) std::abort();
    const std::string filler(pipe_page, '.');
    if (write(out[1], filler.data(), filler.size()) != pipe_page) std::abort();
    if (options.output_nonblocking) fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
  }
  const rlimit file_size{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
  const rlimit address_space{static_cast<rlim_t>(options.address_space_limit),
                             static_cast<rlim_t>(options.address_space_limit)};
  const char* terminal =
      options.controlling_terminal.empty() ? nullptr : options.controlling_terminal.c_str();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls (and plain system calls) from here on.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (terminal != nullptr) {
      if (setsid() < 0) _exit(125);
      const int fd = open(terminal, O_RDWR);
      if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(125);
      close(fd);
    }
    if (options.file_size_limit >= 0 && setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(125);
    if (options.address_space_limit >= 0 && setrlimit(RLIMIT_AS, &address_space) != 0) _exit(125);
    if (options.as_nobody && getuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    // A run ended by a signal that dumps core leaves no file behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    command.exec();
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (pid_ < 0) std::abort();
  ::signal(SIGPIPE, SIG_IGN);
  const char* data = options.input.data();
  std::size_t left = options.input.size();
  while (left > 0) {
    const ssize_t n = write(in[1], data, left);
    if (n <= 0) break;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  in_ = in[1];
  if (!options.keep_input_open) close_input();
  out_ = out[0];
  err_ = err[0];
}

RunningChild::~RunningChild() {
  if (pid_ > 0) finish(0);
}

void RunningChild::read_available(int wait_ms) {
  // A full output is not read until the end: reading it would let the
  // child go on.
  pollfd fds[2] = {{output_full_ ? -1 : out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (poll(fds, 2, wait_ms) <= 0) return;
  for (int i = 0; i < 2; ++i) {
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
    read_available(static_cast<int>(left < 50 ? left : 50));
  }
}

void RunningChild::signal(int number) { kill(pid_, number); }

void RunningChild::send_input(const std::string& text) {
  // A child that has already ended takes nothing: what it did is in the
  // result, which is what the test looks at.
  if (in_ < 0) return;
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(in_, data, left);
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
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
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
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
