#include "serial/network_port.h"

#include <algorithm>

#include "serial/bounds.h"
#include "serial/network_framing.h"
#include "serial/port_problems.h"
#include "serial/query.h"

namespace zorvik::serial {

namespace {

// The pauses between tries at a port that is turned away as busy: short at
// first, each twice the one before, up to busy_retry_ms.
class RetryPause {
 public:
  // Sleeps the next pause on `deadline`'s clock, unless the deadline would
  // pass first: then false, and no sleep.
  bool wait_within(const clock::Deadline& deadline) {
    if (deadline.left_ms() <= next_) return false;
    const int pause = next_;
    next_ = std::min(2 * next_, busy_retry_ms);
    deadline.clock().sleep_ms(pause);
    return true;
  }

 private:
  int next_ = busy_first_retry_ms;
};

// A connection set up, or why there is none.
struct Connected {
  std::unique_ptr<Connection> connection;
  std::unique_ptr<Framing> framing;
  SetUp set_up;
};

// Makes the port's connections: to its address, each framed and set up
// for its line, tried again while the server turns them away, until one
// wait for a busy port (lock_wait_ms) from the first has run out.
class Dialer {
 public:
  Dialer(std::shared_ptr<Network> network, const NetworkAddress& address, FramingMaker make_framing,
         const LineSettings& line, clock::Clock& clock)
      : network_(std::move(network)),
        address_(address),
        make_framing_(make_framing),
        line_(line),
        clock_(clock),
        busy_deadline_(clock, lock_wait_ms) {}

  // A connection the server let in, or why there is none.
  Connected dial() {
    Failure last;
    for (;;) {
      Connected connected;
      Result<std::unique_ptr<Connection>> made = network_->connect(address_, connect_bound_ms);
      if (!made) {
        connected.set_up = {
            SetUp::Kind::failed, cannot_connect(made.problem()), {}, FailureKind::system};
        return connected;
      }
      connected.connection = std::move(*made);
      connected.framing = make_framing_();
      connected.set_up = connected.framing->set_up(*connected.connection, clock_, line_);
      if (connected.set_up.kind != SetUp::Kind::turned_away) return connected;
      // Once the port was said to be busy, that is what the run reports.
      if (last.kind != FailureKind::busy) {
        last = Failure{connected.set_up.problem, connected.set_up.problem_kind};
      }
      connected.connection.reset();
      if (!pause()) {
        connected.set_up = {SetUp::Kind::failed, last.problem, {}, last.kind};
        return connected;
      }
    }
  }

  // Waits the next pause before another try, unless the wait for a busy
  // port would run out first: then false.
  bool pause() { return pause_.wait_within(busy_deadline_); }

  // The line the connections are set up for, or assumed to have.
  const LineSettings& line() const { return line_; }
  clock::Clock& clock() const { return clock_; }

 private:
  std::shared_ptr<Network> network_;
  NetworkAddress address_;
  FramingMaker make_framing_;
  LineSettings line_;
  clock::Clock& clock_;
  clock::Deadline busy_deadline_;
  RetryPause pause_;
};

// A raw connection is taken before the server has said whether it is ours:
// ser2net turns a client away at once, before it connects its device, with
// its words and a close. Until the connection is known to be ours (the
// radio spoke, or the server closed after our last byte without a word)
// what was sent on it is kept, the echo of the text waits for the verdict,
// and whatever came from the server that may be its words is held back from
// the reader.
//
// A refusal met before the text went costs nothing: a new connection, once
// the server lets us in. One met after it went proves nothing was delivered
// only as ser2net gives it: ser2net reads nothing from a client it turns
// away, so its close, with our bytes unread, resets the connection; the
// text then goes again, whole, on the connection that is let in. A server
// that read what we sent (its end came in order) and then said it is busy
// is not a busy ser2net: the text is not sent again, and whether it reached
// the radio cannot be known.
class NetworkPort final : public Port {
 public:
  NetworkPort(Connected connected, std::unique_ptr<Dialer> dialer)
      : connection_(std::move(connected.connection)),
        framing_(std::move(connected.framing)),
        dialer_(std::move(dialer)),
        line_(dialer_->line()),
        clock_(dialer_->clock()),
        waiting_(std::move(connected.set_up.waiting)),
        ours_(framing_->verdict_at_set_up()) {}

  // A port closed without finish() (a run that sent nothing, or one ended
  // early) still lets the server have what was written, within its bound,
  // but does not go looking for another connection.
  ~NetworkPort() override {
    observer_ = nullptr;
    if (!finished_ && !failed_ && written_ > 0) settle(false);
  }

  Delivery send_text(std::string_view text, SendObserver& observer,
                     const clock::Deadline& deadline) override {
    text_ = std::string(text);
    text_on_connection_ = false;
    observer_ = &observer;
    delivery_ = Delivery::whole;
    if (text.empty()) return delivery_;
    while (ready_to_write() && write(text, deadline) == LineStatus::failed && !failed_) {
      // Turned away as it went: the server read none of it.
    }
    if (failed_) {
      delivery_ = Delivery::cut;
      tell();
      return delivery_;
    }
    text_on_connection_ = true;
    pump_all();
    if (ours_) tell();
    return delivery_;
  }

  LineStatus ask(std::string_view query, const clock::Deadline& deadline,
                 const std::function<bool(std::string_view piece)>& take) override {
    for (;;) {
      if (!ready_to_write()) return LineStatus::failed;
      const LineStatus status = write(query, deadline);
      if (status == LineStatus::done) break;
      if (failed_) return status;
      // Turned away as it went: asked again on the next connection.
    }
    return read_answer(*this, deadline, take);
  }

  LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    clock::Deadline deadline(clock_, bound_ms);
    for (;;) {
      if (failed_) return LineStatus::failed;
      if (flooded()) return fail_flooded();
      if (taken_ < waiting_.size()) {
        const std::size_t n = std::min(most, waiting_.size() - taken_);
        into.append(waiting_, taken_, n);
        taken_ += n;
        return LineStatus::done;
      }
      if (refused_) {
        // What went goes again on the connection that lets us in, and its
        // answer is waited for afresh.
        if (!recover()) return LineStatus::failed;
        deadline = clock::Deadline(clock_, bound_ms);
        continue;
      }
      if (connection_->ended()) return fail_ended();
      const int left = deadline.left_ms();
      const LineStatus status = pump(left);
      if (status == LineStatus::timed_out) return status;
      if (status == LineStatus::failed) {
        if (refused_ || connection_->ended()) continue;
        return fail_system();
      }
      // Telnet commands, and words of the server held back, are no bytes
      // from the radio: wait on, within the bound.
      if (left == 0 && taken_ == waiting_.size()) return LineStatus::timed_out;
    }
  }

  Delivery finish(bool answered) override {
    if (delivery_ == Delivery::cut || text_.empty()) return finished(delivery_);
    // The radio answered after the text: it has arrived, and nothing the
    // server still holds matters.
    if (answered && ours_ && !refused_) return finished(Delivery::whole);
    if (failed_) return finished(text_refused_after_reading_ ? Delivery::unknown : after_text());
    settle(true);
    return finished(delivery_);
  }

  const Failure& failure() const override { return failure_; }

 private:
  // Takes what the server has sent before anything more is written: a
  // flood fails the port, and a refusal met now, before the next bytes go,
  // is answered by a new connection. False when the port has failed.
  bool ready_to_write() {
    while (!failed_) {
      pump_all();
      if (flooded()) fail_flooded();
      if (failed_ || !refused_) break;
      recover();
    }
    return !failed_;
  }

  // Writes `bytes` on the connection within `deadline`, kept while the
  // connection is not known to be ours. A write that fails on a connection
  // the server has just turned away (its words came with the failure) did
  // not go: `failed`, the port still usable, to be written again.
  LineStatus write(std::string_view bytes, const clock::Deadline& deadline) {
    if (connection_->ended()) return fail_ended();
    const LineStatus status = connection_->send(framing_->encode(bytes), deadline.left_ms());
    if (status == LineStatus::done) {
      written_ += bytes.size();
      if (!ours_) unproven_ += bytes;
      return status;
    }
    if (status == LineStatus::timed_out) {
      return fail(FailureKind::timed_out, "timed out after " + std::to_string(deadline.bound_ms()) +
                                              " ms (the connection is not taking characters)");
    }
    pump_all();
    if (refused_) return LineStatus::failed;
    if (connection_->ended()) return fail_ended();
    return fail_system();
  }

  // Tells the observer about the text's characters: sent, unless the text
  // is known cut.
  void tell() {
    if (observer_ == nullptr) return;
    SendObserver& observer = *observer_;
    observer_ = nullptr;
    for (const char ch : text_) {
      if (delivery_ == Delivery::cut) {
        observer.not_sent(ch);
      } else {
        observer.sent(ch);
      }
    }
  }

  Delivery finished(Delivery delivery) {
    finished_ = true;
    delivery_ = delivery;
    tell();
    return delivery;
  }

  // What a failure after the whole text was written leaves known: a server
  // that closed in order once the text was on the connection read it all;
  // one that closed or reset before it showed it had the text did not take
  // it all; anything else (a flood, a server that read it and refused)
  // leaves it unknown.
  Delivery after_text() const {
    if (text_read_) return Delivery::whole;
    return failure_.kind == FailureKind::closed ? Delivery::cut : Delivery::unknown;
  }

  // Tells the server we are done and waits for it to close its end: ser2net
  // does so once its device has taken every byte, so its close shows that
  // the text is on the device. The wait is bounded by what the server can
  // still be holding (the line time of what was written) and a margin; a
  // server that never closes is left once it has passed, and whether the
  // text arrived is then not known. With `try_again`, a refusal is answered
  // as everywhere else.
  void settle(bool try_again) {
    for (bool slept = false;;) {
      pump_all();
      if (flooded()) {
        fail_flooded();
        delivery_ = after_text();
        return;
      }
      if (refused_) {
        if (!try_again || !recover()) {
          // Turned away throughout, the text went nowhere; a server that
          // read it before it refused may have passed it on.
          if (!try_again) fail(FailureKind::busy, busy());
          delivery_ = text_refused_after_reading_ ? Delivery::unknown : Delivery::cut;
          return;
        }
        slept = false;
        continue;
      }
      if (connection_->ended()) {
        if (ended_cleanly()) {
          delivery_ = Delivery::whole;
        } else {
          fail(FailureKind::closed, ended_reason());
          delivery_ = Delivery::cut;
        }
        return;
      }
      // The server's device takes the line time of what was written to put
      // it on the line, and ser2net drops what it has just read when the
      // client's end follows it at once while its session is starting: so
      // the end waits that long after the bytes went.
      const long line_ms = line_time_ms(written_, line_);
      if (!slept) {
        clock_.sleep_ms(line_ms);
        slept = true;
        continue;
      }
      connection_->finish_sending();
      const clock::Deadline deadline(clock_, line_ms + remote_close_margin_ms);
      while (!connection_->ended() && !refused_ && !flooded()) {
        const int left = deadline.left_ms();
        if (left == 0) {
          // A server that keeps it open: it has the text, or not.
          failure_ = Failure{"the server did not show within " +
                                 std::to_string(line_ms + remote_close_margin_ms) +
                                 " ms that it had the text",
                             FailureKind::timed_out};
          delivery_ = Delivery::unknown;
          return;
        }
        pump(left);
      }
      // The end, a refusal or a flood: each is met above.
    }
  }

  // The server closed with a FIN and said nothing against us: everything
  // sent before it was read.
  bool ended_cleanly() {
    if (connection_->reset()) return false;
    if (!ours_ && !said_.empty()) return false;  // its words: not ours
    become_ours();
    return true;
  }

  void become_ours() {
    ours_ = true;
    unproven_.clear();
    if (text_on_connection_) tell();
  }

  // The connection's end fails the port. The text goes on a connection in
  // one write: a server that closed in order once it was on it, saying
  // nothing against us, read it all (a close with bytes unread, or before
  // they came, resets the connection, within a round trip).
  LineStatus fail_ended() {
    if (text_on_connection_ && (ours_ || said_.empty()) && !connection_->reset() &&
        !connection_->await_reset(remote_close_margin_ms)) {
      text_read_ = true;
    }
    return fail(FailureKind::closed, ended_reason());
  }

  // Why the connection's end failed the port, in words for the report: the
  // server's words, or what is known of the text.
  std::string ended_reason() const {
    const std::string words = ours_ ? std::string() : one_line(said_);
    if (!words.empty()) return server_closed_saying(words);
    if (text_read_) return std::string(closed_after_text_reason);
    if (text_on_connection_) return std::string(connection_reset_reason);
    std::string reason(connection_closed_reason);
    if (!text_.empty()) reason += " after 0 of " + std::to_string(text_.size()) + " characters";
    return reason;
  }

  // A flood fails the port, in words for what had been sent before it.
  LineStatus fail_flooded() {
    return fail(FailureKind::protocol,
                std::string(written_ == 0 ? flooding_reason : flooding_after_reason));
  }

  LineStatus fail(FailureKind kind, std::string reason) {
    failed_ = true;
    failure_ = Failure{std::move(reason), kind};
    return LineStatus::failed;
  }

  // The connection's failure, in the system's words and number.
  LineStatus fail_system() {
    fail(FailureKind::system, connection_->error());
    failure_.error_number = connection_->error_number();
    return LineStatus::failed;
  }

  bool flooded() const { return received_ > most_received_bytes; }

  // The server turned this connection away. When nothing of the text is
  // lost by it (the text had not gone on it, or the server read none of
  // it, as its reset shows), connects again once the server lets us in,
  // within what is left of the wait for a busy port, and sends all that
  // went on the refused connection; else the port fails.
  bool recover() {
    // ser2net may close before our bytes reach it: they are answered with
    // a reset, which comes within a round trip.
    if (text_on_connection_ && !connection_->reset() &&
        !connection_->await_reset(remote_close_margin_ms)) {
      text_refused_after_reading_ = true;
      fail(FailureKind::busy, busy("the server read the text, then said the port is in use"));
      return false;
    }
    for (;;) {
      if (!dialer_->pause()) {
        fail(FailureKind::busy, busy());
        return false;
      }
      Connected connected = dialer_->dial();
      if (connected.set_up.kind != SetUp::Kind::ready) {
        fail(connected.set_up.problem_kind, connected.set_up.problem);
        return false;
      }
      connection_ = std::move(connected.connection);
      framing_ = std::move(connected.framing);
      ours_ = framing_->verdict_at_set_up();
      refused_ = false;
      said_.clear();
      received_ = 0;
      if (unproven_.empty() ||
          connection_->send(framing_->encode(unproven_), control_bound_ms) == LineStatus::done) {
        written_ = unproven_.size();
        if (ours_) become_ours();
        return true;
      }
      pump_all();
      if (!refused_) {
        if (connection_->ended()) {
          fail_ended();
        } else {
          fail_system();
        }
        return false;
      }
    }
  }

  // Takes all the server has sent by now, so that a flood is met at once,
  // but never more than the cap on what a server may send.
  void pump_all() {
    while (!flooded() && !refused_ && pump(0) == LineStatus::done) {
    }
  }

  // Takes what the server has sent (waiting at most `bound_ms`), answers
  // its telnet requests and keeps the radio's bytes. Every byte counts
  // against the cap: a run asks for a few answers of some 40 bytes.
  LineStatus pump(int bound_ms) {
    std::string bytes;
    const LineStatus status = connection_->receive(bytes, receive_size, bound_ms);
    if (status == LineStatus::failed) {
      // A refusal: the server closed having said it is busy.
      if (!ours_ && connection_->ended() && says_in_use(said_)) refused_ = true;
      return status;
    }
    if (status != LineStatus::done) return status;
    received_ += bytes.size();
    std::string data;
    std::string reply;
    framing_->decode(bytes, data, reply);
    if (!reply.empty()) connection_->send(reply, control_bound_ms);
    if (!ours_) {
      // Held back while it may be the server's words; once it cannot, the
      // radio has spoken and the connection is ours.
      append_within(said_, data, most_said);
      if (may_be_server_words(said_) && said_.size() < most_said) return LineStatus::done;
      data = std::move(said_);
      said_.clear();
      become_ours();
    }
    keep(data);
    return LineStatus::done;
  }

  // Keeps the radio's `data` for the reader, dropping what it has taken
  // (once per piece received, not per byte) and what there is no room for.
  void keep(const std::string& data) {
    if (taken_ > 0) {
      waiting_.erase(0, taken_);
      taken_ = 0;
    }
    append_within(waiting_, data, most_kept);
  }

  std::unique_ptr<Connection> connection_;
  std::unique_ptr<Framing> framing_;
  std::unique_ptr<Dialer> dialer_;
  const LineSettings& line_;  // the remote line's, or the one assumed for it
  clock::Clock& clock_;
  std::string waiting_;  // the radio's bytes, from `taken_` on not yet taken
  std::size_t taken_ = 0;
  bool ours_;                        // the connection is known to be ours
  std::string said_;                 // what the server sent while it was not
  std::string unproven_;             // what was sent on it meanwhile
  bool refused_ = false;             // the server has turned this connection away
  std::size_t written_ = 0;          // bytes written on this connection
  std::size_t received_ = 0;         // bytes that came over the connection
  std::string text_;                 // the text sent
  bool text_on_connection_ = false;  // it went on this connection
  bool text_refused_after_reading_ = false;
  bool text_read_ = false;            // the server closed in order once the text was on it
  SendObserver* observer_ = nullptr;  // told of the text once its fate is known
  Delivery delivery_ = Delivery::whole;
  bool failed_ = false;
  bool finished_ = false;
  Failure failure_;
};

}  // namespace

Result<std::unique_ptr<Port>> open_network_port(const ResolvedPort& port, FramingMaker make_framing,
                                                const std::shared_ptr<Network>& network,
                                                clock::Clock& clock) {
  auto dialer = std::make_unique<Dialer>(network, *port.address, make_framing, port.line, clock);
  Connected connected = dialer->dial();
  if (connected.set_up.kind != SetUp::Kind::ready) {
    return Failure{connected.set_up.problem, connected.set_up.problem_kind};
  }
  return std::unique_ptr<Port>(
      std::make_unique<NetworkPort>(std::move(connected), std::move(dialer)));
}

}  // namespace zorvik::serial
