/*
 * Runs test programs as child processes and gathers what they print, how they end and how much
 * memory they took. Everything a child needs is built in the parent first: GuardedExec holds its
 * words and environment, and start_child makes the pipes and limits under spawn_mutex. The forked
 * child then sets up its streams, terminal, folder, limits and user in that order and calls exec.
 * run_child drains both output pipes until they close or the deadline passes, then reaps the
 * child. A child that fails before its program runs reports it by exit status: 125 for setup, 126
 * for dropping root, 127 for execve.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace zorvik::test_support {

std::mutex& spawn_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Whole milliseconds, the rest cut off: 2 s and 345,678,901 ns give 2345.
long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The order matters: inherited variables are filtered, `environment` is laid over them, `unset` is
// taken out, and only then are the ports still unmapped guarded. A name in both `environment` and
// `unset` therefore ends up absent.
GuardedExec::GuardedExec(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::vector<std::string>& unset) {
  words_.push_back(program);
  words_.insert(words_.end(), args.begin(), args.end());

  auto name_of = [](const std::string& variable) { return variable.substr(0, variable.find('=')); };
  // Nothing of the caller's own settings reaches the program: a test says
  // every ZORVIK_ variable its run has.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ZORVIK_", 7) != 0) variables_.emplace_back(*e);
  }
  // Replaces in place, so a name does not get a second entry when `environment` repeats it; the
  // last value wins.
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
  const auto is_unset = [&](const std::string& name) {
    return std::find(unset.begin(), unset.end(), name) != unset.end();
  };
  variables_.erase(std::remove_if(variables_.begin(), variables_.end(),
                                  [&](const std::string& v) { return is_unset(name_of(v)); }),
                   variables_.end());
  for (int port = 0; port <= 9; ++port) {
    const std::string name = "ZORVIK_COM" + std::to_string(port);
    // Without this the guard path would be put back for a port the test asked to leave unset.
    if (is_unset(name)) continue;
    const bool mapped = std::any_of(variables_.begin(), variables_.end(),
                                    [&](const std::string& v) { return name_of(v) == name; });
    if (!mapped) set(name, "/nonexistent/unmapped-port");
  }

  // The pointers are taken only now that both vectors are complete: a later push_back could move
  // the strings and leave these dangling. execve needs the null at the end of each array.
  for (auto& w : words_) argv_.push_back(w.data());
  argv_.push_back(nullptr);
  for (auto& v : variables_) envp_.push_back(v.data());
  envp_.push_back(nullptr);
}

void GuardedExec::exec() const noexcept {
  execve(argv_[0], argv_.data(), envp_.data());
  // _exit, not exit: the child must not run the test process's exit handlers or flush its copied
  // stdio buffers.
  _exit(127);
}

// A run marked timed out that exited by itself just before the kill reads as a plain exit.
std::string how_it_ended(const ChildResult& result) {
  if (result.signal != 0) {
    return "signal " + std::to_string(result.signal) + (result.timed_out ? " (timed out)" : "");
  }
  return "exit " + std::to_string(result.exit_status);
}

std::string zorvik_binary() { return ZORVIK_BINARY; }

ChildResult zorvik_on(const std::string& device, std::vector<std::string> args, bool as_nobody) {
  ChildOptions options;
  options.args = std::move(args);
  options.environment = {{"ZORVIK_COM1", device}};
  options.as_nobody = as_nobody;
  return run_child(zorvik_binary(), options);
}

namespace {

// Shrinks the pipe to one page and fills it with all but `room` bytes;
// returns how many it wrote.
std::size_t leave_room(int write_end, std::size_t room) {
  // The kernel may round the size up, so the filling is reckoned from the size it returns: with
  // 4096 bytes and a `room` of 10, 4086 are written.
  const int size = fcntl(write_end, F_SETPIPE_SZ, 4096);
  if (size <= 0 || static_cast<std::size_t>(size) <= room) std::abort();
  const std::string fill(static_cast<std::size_t>(size) - room, ChildOptions::output_filler);
  if (!write_all(write_end, fill)) std::abort();
  return fill.size();
}

}  // namespace

// The user goes last: once setuid has given up root, the groups and gid could no longer be
// changed.
bool become_nobody() noexcept {
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

bool write_all(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    // A signal that interrupts the write is no failure; a partial write moves `data` on and the
    // loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

StartedChild start_child(const std::string& program, const ChildOptions& options) {
  const GuardedExec command(program, options.args, options.environment, options.unset);
  // For each piped stream, our end and the child's; -1 for the others.
  int ours[3] = {-1, -1, -1};
  int theirs[3] = {-1, -1, -1};
  int null_fd = -1;
  StartedChild child;
  const rlimit file_size{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
  const rlimit address_space{static_cast<rlim_t>(options.address_space_limit),
                             static_cast<rlim_t>(options.address_space_limit)};
  const rlimit open_files{static_cast<rlim_t>(options.open_files_limit),
                          static_cast<rlim_t>(options.open_files_limit)};
  const char* terminal =
      options.controlling_terminal.empty() ? nullptr : options.controlling_terminal.c_str();
  const char* folder =
      options.working_directory.empty() ? nullptr : options.working_directory.c_str();
  {
    const std::lock_guard<std::mutex> hold(spawn_mutex());
    for (int fd = 0; fd < 3; ++fd) {
      const Stream stream = options.streams[static_cast<std::size_t>(fd)];
      if (stream == Stream::piped) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
        // Standard input flows the other way: the parent keeps the write end there, and the read
        // end for output and error.
        ours[fd] = fd == 0 ? ends[1] : ends[0];
        theirs[fd] = fd == 0 ? ends[0] : ends[1];
      } else if (stream == Stream::null && null_fd < 0) {
        // Opened once for reading and writing, so that one descriptor serves every stream set to
        // null.
        null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null_fd < 0) std::abort();
      }
    }
    if (options.output_room) {
      if (theirs[1] < 0) std::abort();
      child.filler = leave_room(theirs[1], *options.output_room);
      if (options.output_nonblocking) {
        // Set only after the filling is written. The flag belongs to the open pipe end, so the
        // child's copy from dup2 has it too.
        fcntl(theirs[1], F_SETFL, fcntl(theirs[1], F_GETFL) | O_NONBLOCK);
      }
    }
    child.pid = fork();
    if (child.pid == 0) {
      // Only async-signal-safe calls (and plain system calls) from here on.
      for (int fd = 0; fd < 3; ++fd) {
        switch (options.streams[static_cast<std::size_t>(fd)]) {
          case Stream::piped:
            dup2(theirs[fd], fd);
            break;
          case Stream::null:
            dup2(null_fd, fd);
            break;
          case Stream::closed:
            close(fd);
            break;
        }
      }
      if (terminal != nullptr) {
        // Only a session leader can take a controlling terminal, so the new session comes first.
        if (setsid() < 0) _exit(125);
        const int fd = open(terminal, O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) _exit(125);
        close(fd);
      }
      if (folder != nullptr && chdir(folder) != 0) _exit(125);
      if (options.file_size_limit >= 0 && setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(125);
      if (options.address_space_limit >= 0 && setrlimit(RLIMIT_AS, &address_space) != 0) {
        _exit(125);
      }
      if (options.open_files_limit >= 0) {
        // The pipe ends are already copied onto 0 to 2, so everything above can go. A limit of 5
        // then leaves the program descriptors 3 and 4 to open.
        close_range(3, ~0U, 0);
        if (setrlimit(RLIMIT_NOFILE, &open_files) != 0) _exit(125);
      }
      // When the tests do not run as root there is nothing to drop, and the child keeps their
      // user.
      if (options.as_nobody && getuid() == 0 && !become_nobody()) _exit(126);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      command.exec();
    }
    // Kept because the closes below may change errno, which run_child turns into its message.
    const int fork_error = errno;
    // While the parent held a write end, reading the child's output would never reach its end.
    for (int fd : theirs) {
      if (fd >= 0) close(fd);
    }
    if (null_fd >= 0) close(null_fd);
    if (child.pid < 0) {
      for (int fd : ours) {
        if (fd >= 0) close(fd);
      }
      errno = fork_error;
      return child;
    }
  }
  child.in = ours[0];
  child.out = ours[1];
  child.err = ours[2];
  // Standard input in one go (the replies are small).
  if (child.in >= 0) {
    // A child that exits without reading its input would otherwise kill the test process; now
    // write_all just returns false.
    signal(SIGPIPE, SIG_IGN);
    write_all(child.in, options.input);
    if (!options.keep_input_open) {
      close(child.in);
      child.in = -1;
    }
  }
  return child;
}

ChildResult run_child(const std::string& program, const ChildOptions& options) {
  ChildResult result;
  StartedChild child = start_child(program, options);
  if (child.pid < 0) {
    result.err = std::string("fork failed: ") + std::strerror(errno);
    return result;
  }
  const pid_t pid = child.pid;
  int ours[3] = {child.in, child.out, child.err};
  const std::size_t filler = child.filler;
  if (options.close_output_early && ours[1] >= 0) {
    close(ours[1]);
    ours[1] = -1;
  }

  const long long deadline = now_ms() + options.timeout_ms;
  if (options.before_reading) options.before_reading(deadline);

  std::string out;
  int open_pipes = (ours[1] >= 0 ? 1 : 0) + (ours[2] >= 0 ? 1 : 0);
  while (open_pipes > 0) {
    // poll skips a negative descriptor and leaves its revents at 0, so a stream that is closed or
    // not piped needs no special case.
    pollfd fds[2] = {{ours[1], POLLIN, 0}, {ours[2], POLLIN, 0}};
    const long long left_ms = deadline - now_ms();
    if (left_ms <= 0) {
      result.timed_out = true;
      // Stops reading at once: a descendant of the child could still hold the pipes open after the
      // kill.
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left_ms)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up is read as well, since bytes may still be waiting; the pipe counts as finished
      // only when read returns no more.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // Marks it closed, so that the loop after this one does not close the same number again.
        ours[i + 1] = -1;
        --open_pipes;
      }
    }
  }
  for (int fd : ours) {
    if (fd >= 0) close(fd);
  }
  // With 4086 filler bytes and "ok" from the child, 4088 were read and "ok" remains. The min
  // covers a run cut off before the filler was read, where substr would throw.
  result.out = out.substr(std::min(filler, out.size()));

  // A child with no output to watch (or that closed it) still gets only
  // until the deadline to exit.
  int status = 0;
  rusage usage{};
  for (;;) {
    // Before the deadline this only looks, every 10 ms; after a kill it blocks, as the child is
    // sure to end. wait4 also yields the memory use.
    const pid_t done = wait4(pid, &status, result.timed_out ? 0 : WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (now_ms() >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      continue;
    }
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.max_rss_kb = usage.ru_maxrss;
  return result;
}

}  // namespace zorvik::test_support
