// The console on a POSIX host: file descriptors 0, 1 and 2, unbuffered.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "console/posix_screen_clear.h"
#include "console/report_line.h"
#include "console/terminal.h"

namespace zorvik::console {

namespace {

// Writes `text` to `fd`, waiting for room until `deadline` at most (with
// none, only what goes at once), and returns how many bytes went. Gives up
// when the reader has gone (EPIPE: the terminal's constructor keeps SIGPIPE
// from ending the run) or on any other error. The descriptor's flags are
// never changed (the shell shares them): each write
// follows a poll that found room, and is small enough to fit in it (a pipe
// that has room has a page of it, a terminal a few hundred bytes).
std::size_t write_within(int fd, std::string_view text, const clock::Deadline* deadline) {
  constexpr std::size_t chunk = 256;
  std::size_t done = 0;
  while (done < text.size()) {
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, deadline != nullptr ? deadline->left_ms() : 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & (POLLERR | POLLNVAL))) break;
    const std::size_t size = std::min(chunk, text.size() - done);
    const ssize_t n = ::write(fd, text.data() + done, size);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      break;
    }
  }
  return done;
}

// How standard output is written when nothing may wait for it, chosen once
// by what it is. The descriptor's flags are never changed (the shell shares
// them), so a write that could block is made where it cannot:
//   - a regular file or /dev/null: every write returns at once (a poll says
//     so of them always), so it is written as it is;
//   - a socket: each send is told not to wait;
//   - a pipe or a terminal: through a descriptor of its own, opened
//     non-blocking, whose flags nobody else sees;
//   - anything else, or where that open is refused: a poll before each
//     write finds the room first (write_within).
class ImmediateOutput {
 public:
  // Writes as much of `text` as `fd` takes at once; how many bytes went.
  std::size_t write(int fd, std::string_view text) {
    if (way_ == Way::unknown) choose(fd);
    if (way_ == Way::polled) return write_within(fd, text, nullptr);
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write_once(fd, text.substr(done));
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (!(n < 0 && errno == EINTR)) {
        break;  // full (EAGAIN), gone (EPIPE) or failed
      }
    }
    return done;
  }

  ~ImmediateOutput() {
    if (own_ >= 0) ::close(own_);
  }

 private:
  enum class Way { unknown, direct, socket, own, polled };

  ssize_t write_once(int fd, std::string_view text) const {
#if defined(__linux__)
    if (way_ == Way::socket)
      return ::send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
#endif
    return ::write(way_ == Way::own ? own_ : fd, text.data(), text.size());
  }

  void choose(int fd) {
    way_ = Way::polled;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    if (S_ISREG(st.st_mode)) {
      way_ = Way::direct;
      return;
    }
#if defined(__linux__)
    if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) {  // /dev/null
      way_ = Way::direct;
    } else if (S_ISSOCK(st.st_mode)) {
      way_ = Way::socket;
    } else if (S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && is_reopenable_terminal(fd, st))) {
      // A pipe or a terminal opened through /proc/self/fd is the same pipe
      // or terminal, with an open description of its own.
      const std::string name = "/proc/self/fd/" + std::to_string(fd);
      own_ = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (own_ >= 0) way_ = Way::own;
    }
#endif
  }

#if defined(__linux__)
  // A terminal that opening again reaches as it is: not a pseudo-terminal's
  // master side (/dev/ptmx, 5:2), which opening again would make a new one.
  static bool is_reopenable_terminal(int fd, const struct stat& st) {
    termios attributes{};
    return !(major(st.st_rdev) == 5 && minor(st.st_rdev) == 2) && ::tcgetattr(fd, &attributes) == 0;
  }
#endif

  Way way_ = Way::unknown;
  int own_ = -1;
};

// SIGPIPE as the system sends it to a process whose write met a closed
// pipe (as from the process itself) is dropped: the write fails with EPIPE
// and write_within stops. One sent by another process (kill -PIPE) ends the
// program, as it would have had nothing caught it.
void on_broken_pipe(int number, siginfo_t* info, void*) {
  if (info != nullptr &&
      (info->si_code == SI_KERNEL || (info->si_code == SI_USER && info->si_pid == ::getpid()))) {
    return;
  }
  ::signal(number, SIG_DFL);
  ::raise(number);
}

class PosixTerminal final : public Terminal {
 public:
  explicit PosixTerminal(clock::Clock& clock) : clock_(clock) {
    // A caller that stops reading our output must not end the run: the text
    // still has to reach the radio whole. Writes to a closed pipe then just
    // fail, and write_within lets them.
    struct sigaction broken_pipe {};
    broken_pipe.sa_sigaction = on_broken_pipe;
    broken_pipe.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&broken_pipe.sa_mask);
    ::sigaction(SIGPIPE, &broken_pipe, nullptr);
  }

  bool write(std::string_view text) override {
    return within_budget(STDOUT_FILENO, text) == text.size();
  }

  std::size_t write_now(std::string_view text) override {
    return immediate_.write(STDOUT_FILENO, text);
  }

  void clear() override {
    // As the terminal's description says (for an xterm ESC [ H ESC [ 2 J);
    // nothing when the output is not a terminal, or one that cannot clear.
    // Looked up at the first clear, so that a run that never clears never
    // reads a terminal description.
    if (!clear_sequence_) {
      clear_sequence_ =
          ::isatty(STDOUT_FILENO) == 1 ? terminfo_clear_sequence(STDOUT_FILENO) : std::string();
    }
    if (!clear_sequence_->empty()) write(*clear_sequence_);
  }

  void report(std::string_view line) override { within_budget(STDERR_FILENO, report_line(line)); }

  void report_whole(std::string_view line) override {
    within_budget(STDERR_FILENO, report_line(line, LongWords::kept));
  }

  std::string_view read_some() override {
    // read() returns what is there without waiting for more: a line from a
    // terminal, what a pipe holds. From a terminal a line at most of 256
    // bytes, as an operator types; from anything else the whole buffer, so
    // that a long stream takes few reads.
    // The buffer is made at the first read, as large as its reads: a run
    // that reads nothing holds none.
    if (!buffer_) {
      read_size_ = ::isatty(STDIN_FILENO) == 1 ? terminal_read : stream_read;
      buffer_.reset(new char[read_size_]);  // not zeroed: read fills it
    }
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, buffer_.get(), read_size_);
      if (n > 0) return std::string_view(buffer_.get(), static_cast<std::size_t>(n));
      if (n == 0) return {};
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return {};
      // A non-blocking standard input: wait for the operator's reply.
      pollfd p{STDIN_FILENO, POLLIN, 0};
      ::poll(&p, 1, /*timeout_ms=*/-1);
    }
  }

 private:
  // Writes `text` to `fd`, waiting for room only as long as is left of the
  // run's output budget, and takes what it waited from it.
  std::size_t within_budget(int fd, std::string_view text) {
    const clock::Deadline budget(clock_, budget_left_ms_);
    const std::size_t done = write_within(fd, text, &budget);
    budget_left_ms_ = budget.left_ms();
    return done;
  }

  clock::Clock& clock_;
  ImmediateOutput immediate_;
  int budget_left_ms_ = output_bound_ms;
  std::optional<std::string> clear_sequence_;
  static constexpr std::size_t terminal_read = 256;
  static constexpr std::size_t stream_read = 64 * 1024;  // a pipe's whole default capacity
  std::size_t read_size_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace

std::unique_ptr<Terminal> make_host_terminal(clock::Clock& clock) {
  return std::make_unique<PosixTerminal>(clock);
}

}  // namespace zorvik::console
