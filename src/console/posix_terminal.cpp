// The console on a POSIX host: file descriptors 0, 1 and 2, unbuffered.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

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
    return write_within(STDOUT_FILENO, text, nullptr);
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
