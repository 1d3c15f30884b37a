#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zorvik::test_support {

namespace {
// Held from creating a run's pipes until the parent has closed the child's
// ends: a child forked by another thread in between would hold those ends
// until it execs, and the run would not see its output end.
std::mutex spawn_mutex;
}  // namespace

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

GuardedExec::GuardedExec(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& environment) {
  words_.push_back(program);
  words_.insert(words_.end(), args.begin(), args.end());

  auto name_of = [](const std::string& variable) { return variable.substr(0, variable.find('=')); };
  for (char** e = environ; *e != nullptr; ++e) variables_.emplace_back(*e);
  auto set = [&](const std::string& name, const std::string& value) {
    const auto it = std::find_if(variables_.begin(), variables_.end(),
                                 [&](const std::string& v) { return name_of(v) == name; });
    if (it != variables_.end()) {
      *it = name + "=" + value;
    } else {
      variables_.push_back(name + "=" + value);
    }
  };
  for (const auto& [name, value] : environment) set(name, value);
  for (int port = 0; port <= 9; ++port) {
    const std::string name = "ZORVIK_COM" + std::to_string(port);
    const bool mapped = std::any_of(variables_.begin(), variables_.end(),
                                    [&](const std::string& v) { return name_of(v) == name; });
    if (!mapped) set(name, "/nonexistent/unmapped-port");
  }

  for (auto& w : words_) argv_.push_back(w.data());
  argv_.push_back(nullptr);
  for (auto& v : variables_) envp_.push_back(v.data());
  envp_.push_back(nullptr);
}

void GuardedExec::exec() const noexcept {
  execve(argv_[0], argv_.data(), envp_.data());
  _exit(127);
}

std::string how_it_ended(const ChildResult& result) {
  if (result.signal != 0) {
    return "signal " + std::to_string(result.signal) + (result.timed_out ? " (timed out)" : "");
  }
  return "exit " + std::to_string(result.exit_status);
}

std::string zorvik_binary() { return ZORVIK_BINARY; }

ChildResult run_child(const std::string& program, const ChildOptions& options) {
  const GuardedExec command(program, options.args, options.environment);
  ChildResult result;
  int in[2], out[2], err[2];
  pid_t pid;
  {
    const std::lock_guard<std::mutex> hold(spawn_mutex);
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
      std::abort();
    }
    pid = fork();
    if (pid == 0) {
      // Only async-signal-safe calls from here on.
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      if (options.as_nobody && getuid() == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
      }
      command.exec();
    }
    const int fork_error = errno;
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
      close(in[1]);
      close(out[0]);
      close(err[0]);
      result.err = std::string("fork failed: ") + std::strerror(fork_error);
      return result;
    }
  }

  // Feed standard input in one go (the replies are small), then close it.
  signal(SIGPIPE, SIG_IGN);
  const char* data = options.input.data();
  std::size_t left = options.input.size();
  while (left > 0) {
    const ssize_t n = write(in[1], data, left);
    if (n <= 0) break;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  close(in[1]);
  if (options.close_output_early) {
    close(out[0]);
    out[0] = -1;
  }

  const long long deadline = now_ms() + options.timeout_ms;
  int open_pipes = (out[0] >= 0 ? 1 : 0) + 1;
  while (open_pipes > 0) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    const long long left_ms = deadline - now_ms();
    if (left_ms <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left_ms)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        (i == 0 ? out[0] : err[0]) = -1;
        --open_pipes;
      }
    }
  }
  if (out[0] >= 0) close(out[0]);
  if (err[0] >= 0) close(err[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace zorvik::test_support
