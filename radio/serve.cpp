#include "radio/serve.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "radio/command_stream.h"
#include "radio/transceiver.h"

namespace zorvik::radio {

namespace {

// How long to wait before trying again to take hold of the slave, when
// opening it failed; meanwhile the master is not polled, as it would report
// its hang-up without pause.
constexpr int hold_retry_ms = 100;

void log_text(std::FILE* log, const std::string& line) {
  std::fputs(line.c_str(), log);
  std::fputc('\n', log);
  std::fflush(log);
}

void handle(PtyPort& port, RadioState& state, const Piece& piece, std::FILE* log) {
  const Outcome outcome = piece.overlong ? overlong_command() : apply_command(state, piece.text);
  log_text(log, log_line(piece.text, outcome));
  if (!outcome.reply.empty()) port.send(outcome.reply);
}

void note_clients_gone(PtyPort& port, std::FILE* log) {
  const std::size_t dropped = port.clients_gone();
  if (dropped > 0) {
    log_text(log, "(port closed with " + std::to_string(dropped) +
                      " answer character(s) unread; dropped)");
  }
}

enum class Intake { read, nothing_waiting, closed };

// Reads and handles what has arrived. `closed` when the last client has
// closed and all it sent is read (EIO).
Intake take_in(PtyPort& port, RadioState& state, CommandStream& stream, std::FILE* log) {
  char buffer[512];
  const ssize_t n = ::read(port.master(), buffer, sizeof buffer);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Intake::nothing_waiting;
  if (n <= 0) return Intake::closed;
  for (const Piece& piece : stream.feed({buffer, static_cast<std::size_t>(n)})) {
    handle(port, state, piece, log);
  }
  port.client_wrote();
  return Intake::read;
}

}  // namespace

void serve(PtyPort& port, RadioState& state, int stop_fd, std::FILE* log) {
  CommandStream stream;
  bool hold_lost = false;
  for (;;) {
    pollfd fds[2] = {{hold_lost ? -1 : port.master(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    // Without limit while the radio or a client holds the slave: the radio
    // idles until a client writes or a signal ends it.
    const int ready = ::poll(fds, 2, hold_lost ? hold_retry_ms : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) {
      // What a client sent before the signal is still dealt with, so a
      // script may end the radio as soon as its last client is done.
      while (take_in(port, state, stream, log) == Intake::read) {
      }
      return;
    }
    if (hold_lost) {
      note_clients_gone(port, log);
      hold_lost = !port.holding();
      continue;
    }
    if (fds[0].revents & POLLNVAL) return;
    if (fds[0].revents & POLLIN) {
      const Intake intake = take_in(port, state, stream, log);
      if (intake != Intake::closed) continue;
    } else if (!(fds[0].revents & (POLLHUP | POLLERR))) {
      continue;
    }
    // The last client has closed and all it sent is read.
    note_clients_gone(port, log);
    hold_lost = !port.holding();
  }
}

}  // namespace zorvik::radio
