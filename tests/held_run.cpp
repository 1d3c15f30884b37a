#include "held_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace zorvik::test_support {

HeldRun::HeldRun(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment)
    : command_(program, args, environment) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    command_.exec();
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

HeldRun::~HeldRun() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  for (const int fd : {in_, out_, err_}) {
    if (fd >= 0) close(fd);
  }
}

bool HeldRun::wait_for_output(const std::string& text, int wait_ms) {
  const long long deadline = now_ms() + wait_ms;
  while (result_.out.find(text) == std::string::npos) {
    const long long left = deadline - now_ms();
    if (left <= 0 || !read_some(static_cast<int>(left))) return false;
  }
  return true;
}

ChildResult HeldRun::finish(const std::string& input, int wait_ms) {
  if (pid_ <= 0) {
    result_.err = "(could not start)";
    return result_;
  }
  signal(SIGPIPE, SIG_IGN);
  if (write(in_, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    result_.err += "(could not give the input)";
  }
  close(in_);
  in_ = -1;
  const long long deadline = now_ms() + wait_ms;
  while (out_ >= 0 || err_ >= 0) {
    const long long left = deadline - now_ms();
    if (left <= 0) {
      result_.timed_out = true;
      kill(pid_, SIGKILL);
      break;
    }
    read_some(static_cast<int>(left));
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  result_.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result_;
}

bool HeldRun::read_some(int wait_ms) {
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (poll(fds, 2, wait_ms) <= 0) return out_ >= 0 || err_ >= 0;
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
  return out_ >= 0 || err_ >= 0;
}

}  // namespace zorvik::test_support
