// The console on a POSIX host: file descriptors 0, 1 and 2, unbuffered.

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "console/posix_screen_clear.h"
#include "console/report_line.h"
#include "console/terminal.h"

namespace zorvik::console {

namespace {

// Writes all of `text` to `fd`. Gives up quietly when the reader has gone
// (EPIPE: the terminal's constructor ignores SIGPIPE) or on any other error:
// what is shown on the screen must never stop a command that is going to the
// radio.
void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // A non-blocking standard output that is full: wait for room, but not
      // for ever (a reader that never reads must not hold up the run).
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, /*timeout_ms=*/2000) <= 0) return;
    } else {
      return;
    }
  }
}

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal()
      : clear_sequence_(::isatty(STDOUT_FILENO) == 1 ? terminfo_clear_sequence(STDOUT_FILENO)
                                                     : std::string()) {
    // A caller that stops reading our output must not end the run: the text
    // still has to reach the radio whole. Writes to a closed pipe then just
    // fail, and write_all lets them.
    ::signal(SIGPIPE, SIG_IGN);
  }

  void write(std::string_view text) override { write_all(STDOUT_FILENO, text); }

  void clear() override {
    // As the terminal's description says (for an xterm ESC [ H ESC [ 2 J);
    // nothing when the output is not a terminal, or one that cannot clear.
    if (!clear_sequence_.empty()) write_all(STDOUT_FILENO, clear_sequence_);
  }

  void report(std::string_view line) override { write_all(STDERR_FILENO, report_line(line)); }

  int read_char() override {
    // A small buffer: read() returns what is there (a line from a terminal,
    // what a pipe holds) without waiting for more, and the token reader takes
    // the characters one at a time.
    if (next_ == filled_) {
      ssize_t n;
      for (;;) {
        n = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        if (n >= 0 || errno == EINTR) {
          if (n >= 0) break;
          continue;
        }
        if (errno != EAGAIN) break;
        // A non-blocking standard input: wait for the operator's reply.
        pollfd p{STDIN_FILENO, POLLIN, 0};
        ::poll(&p, 1, /*timeout_ms=*/-1);
      }
      if (n <= 0) return end_of_input;
      next_ = 0;
      filled_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[next_++]);
  }

 private:
  std::string clear_sequence_;
  char buffer_[256];
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace

std::unique_ptr<Terminal> make_host_terminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace zorvik::console
