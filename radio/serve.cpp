#include "radio/serve.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string>

#include "radio/command_stream.h"
#include "radio/responder.h"

namespace zorvik::radio {

namespace {

// How long to wait before trying again to take hold of the slave, when
// opening it failed; meanwhile the master is not polled, as it would report
// its hang-up without pause.
constexpr int hold_retry_ms = 100;

long long now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

struct Answer {
  long long due_ms;
  std::string bytes;
};

class Server {
 public:
  Server(PtyPort& port, RadioState& state, const Behaviour& behaviour, LogOutput& log)
      : port_(port), state_(state), behaviour_(behaviour), log_(log) {}

  enum class Intake { read, nothing_waiting, closed };

  // Reads and handles what has arrived. `closed` when the last client has
  // closed and all it sent is read (EIO).
  Intake take_in() {
    char buffer[512];
    const ssize_t n = ::read(port_.master(), buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Intake::nothing_waiting;
    if (n <= 0) return Intake::closed;
    for (const Piece& piece : stream_.feed({buffer, static_cast<std::size_t>(n)})) {
      const bool busy = busy_left_ > 0 && !behaviour_.off && !piece.text.empty();
      if (busy) --busy_left_;
      const Response response =
          busy ? busy_response(piece, busy_left_)
               : respond(state_, *behaviour_.model, piece,
                         {behaviour_.off, behaviour_.deaf, behaviour_.reject, behaviour_.refusal});
      log_.line(response.log);
      if (!response.sent.empty()) {
        answers_.push_back({now_ms() + behaviour_.answer_delay_ms, response.sent});
      }
    }
    send_due_answers();
    port_.client_wrote();
    if (!client_present_) next_push_ms_ = now_ms() + behaviour_.push_every_ms;
    client_present_ = true;
    return Intake::read;
  }

  // Pushes the auto information frame when it is due: only while auto
  // information is on, the radio is switched on and a client has written
  // since the port was last closed.
  void push_due_frame() {
    if (!pushing()) return;
    const long long now = now_ms();
    if (now < next_push_ms_) return;
    port_.send(pushed_frame(state_, *behaviour_.model));
    next_push_ms_ = now + behaviour_.push_every_ms;
  }

  // How long poll may wait before the next pushed frame; -1 = none.
  int until_next_push() const {
    if (!pushing()) return -1;
    return static_cast<int>(std::max(0LL, next_push_ms_ - now_ms()));
  }

  void send_due_answers() {
    const long long now = now_ms();
    while (!answers_.empty() && answers_.front().due_ms <= now) {
      port_.send(answers_.front().bytes);
      answers_.pop_front();
    }
  }

  // How long poll may wait before the next answer is due; -1 = no answer.
  int until_next_answer() const {
    if (answers_.empty()) return -1;
    return static_cast<int>(std::max(0LL, answers_.front().due_ms - now_ms()));
  }

  void clients_gone() {
    client_present_ = false;
    std::size_t dropped = port_.clients_gone();
    for (const Answer& answer : answers_) dropped += answer.bytes.size();
    answers_.clear();
    if (dropped > 0) {
      log_.line("(port closed with " + std::to_string(dropped) +
                " answer character(s) unread; dropped)");
    }
  }

 private:
  PtyPort& port_;
  RadioState& state_;
  const Behaviour& behaviour_;
  LogOutput& log_;
  bool pushing() const {
    return behaviour_.push_every_ms > 0 && client_present_ && state_.auto_information &&
           !behaviour_.off;
  }

  CommandStream stream_;
  std::deque<Answer> answers_;
  int busy_left_ = behaviour_.busy_commands;
  bool client_present_ = false;
  long long next_push_ms_ = 0;
};

int shorter(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

void serve(PtyPort& port, RadioState& state, int stop_fd, const Behaviour& behaviour,
           LogOutput& log, LogOutput& notes) {
  Server server(port, state, behaviour, log);
  bool hold_lost = false;
  for (;;) {
    pollfd fds[4] = {{hold_lost ? -1 : port.master(), POLLIN, 0},
                     {stop_fd, POLLIN, 0},
                     {log.waiting() ? log.fd() : -1, POLLOUT, 0},
                     {notes.waiting() ? notes.fd() : -1, POLLOUT, 0}};
    // Without limit while the radio or a client holds the slave and no
    // answer waits: the radio idles until a client writes or a signal ends
    // it.
    const int timeout = shorter(shorter(hold_lost ? hold_retry_ms : -1, server.until_next_answer()),
                                server.until_next_push());
    const int ready = ::poll(fds, 4, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[2].revents != 0) log.write_ready();
    if (fds[3].revents != 0) notes.write_ready();
    if (fds[1].revents != 0) {
      // What a client sent before the signal is still dealt with, so a
      // script may end the radio as soon as its last client is done.
      while (server.take_in() == Server::Intake::read) {
      }
      return;
    }
    server.send_due_answers();
    server.push_due_frame();
    if (hold_lost) {
      server.clients_gone();
      hold_lost = !port.holding();
      continue;
    }
    if (fds[0].revents & POLLNVAL) return;
    if (fds[0].revents & POLLIN) {
      if (server.take_in() != Server::Intake::closed) continue;
    } else if (!(fds[0].revents & (POLLHUP | POLLERR))) {
      continue;
    }
    // The last client has closed and all it sent is read.
    server.clients_gone();
    hold_lost = !port.holding();
  }
}

}  // namespace zorvik::radio
