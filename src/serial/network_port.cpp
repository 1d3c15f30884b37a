#include "serial/network_port.h"

#include <algorithm>

#include "serial/bounds.h"
#include "serial/network_framing.h"
#include "serial/port_problems.h"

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

// Connects to `address` and sets the connection up for `line`, trying again
// while the server turns us away, until `busy_deadline`.
Connected connect_until_let_in(Network& network, const NetworkAddress& address,
                               FramingMaker make_framing, const LineSettings& line,
                               clock::Clock& clock, const clock::Deadline& busy_deadline,
                               RetryPause& pause) {
  std::string last_problem;
  for (;;) {
    Connected connected;
    Result<std::unique_ptr<Connection>> made = network.connect(address, connect_bound_ms);
    if (!made) {
      connected.set_up = {SetUp::Kind::failed, cannot_connect(made.problem()), {}};
      return connected;
    }
    connected.connection = std::move(*made);
    connected.framing = make_framing();
    connected.set_up = connected.framing->set_up(*connected.connection, clock, line);
    if (connected.set_up.kind != SetUp::Kind::turned_away) return connected;
    // Once the port was said to be busy, that is what the run reports.
    if (!is_busy(last_problem)) last_problem = connected.set_up.problem;
    connected.connection.reset();
    if (!pause.wait_within(busy_deadline)) {
      connected.set_up = {SetUp::Kind::failed, last_problem, {}};
      return connected;
    }
  }
}

// A raw connection is taken before the server has said whether it is ours:
// ser2net turns a client away at once, before it connects its device, with
// its words and a close, so a text sent before that was seen went nowhere.
// Until the connection is known to be ours (the radio spoke, or the server
// closed after our last byte without a word) what was sent on it is kept,
// and a refusal met at any point is answered by a new connection, once the
// server lets us in, on which all of it goes again. Whatever came from the
// server that may be its words is held back from the reader meanwhile.
class NetworkPort final : public Port {
 public:
  NetworkPort(Connected connected, std::shared_ptr<Network> network, const NetworkAddress& address,
              FramingMaker make_framing, const LineSettings& line, clock::Clock& clock,
              const clock::Deadline& busy_deadline)
      : connection_(std::move(connected.connection)),
        framing_(std::move(connected.framing)),
        network_(std::move(network)),
        address_(address),
        make_framing_(make_framing),
        line_(line),
        clock_(clock),
        busy_deadline_(busy_deadline),
        waiting_(std::move(connected.set_up.waiting)),
        ours_(framing_->verdict_at_set_up()) {}

  // A port closed without finish() (a run that sent nothing, or one ended
  // early) still lets the server have what was written, within its bound,
  // but does not go looking for another connection.
  ~NetworkPort() override {
    if (!finished_ && !failed_ && written_ > 0) settle(false);
  }

  LineStatus write_byte(std::uint8_t byte, int bound_ms) override {
    if (failed_) return LineStatus::failed;
    // A server that has gone would take the byte into its closed socket and
    // lose it: look first.
    pump_all();
    // Nothing of a text is on its way yet: a flood stops it whole.
    if (flooded() && written_ == 0) return fail(flooding_reason);
    const std::string one(1, static_cast<char>(byte));
    if (!ours_) unproven_ += one;
    ++written_;
    // A refused connection takes nothing: the byte goes on the next one.
    if (refused_) return LineStatus::done;
    if (connection_->ended()) return fail(ended_reason());
    const LineStatus status = connection_->send(framing_->encode(one), bound_ms);
    if (status == LineStatus::failed) {
      pump_all();
      if (refused_) return LineStatus::done;
      return fail(failure_reason());
    }
    if (status != LineStatus::done) {
      --written_;
      if (!ours_) unproven_.pop_back();
    }
    return status;
  }

  bool take_waiting(std::uint8_t& byte) override {
    if (taken_ == waiting_.size()) pump_all();
    if (taken_ == waiting_.size()) return false;
    byte = static_cast<std::uint8_t>(waiting_[taken_++]);
    return true;
  }

  LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    clock::Deadline deadline(clock_, bound_ms);
    for (;;) {
      if (failed_) return LineStatus::failed;
      if (flooded()) return fail(flooding_reason);
      if (taken_ < waiting_.size()) {
        const std::size_t n = std::min(most, waiting_.size() - taken_);
        into.append(waiting_, taken_, n);
        taken_ += n;
        return LineStatus::done;
      }
      if (refused_) {
        // The query goes again on the connection that lets us in, and its
        // answer is waited for afresh.
        if (!reconnect()) return LineStatus::failed;
        deadline = clock::Deadline(clock_, bound_ms);
        continue;
      }
      if (connection_->ended()) return fail(ended_reason());
      const int left = deadline.left_ms();
      const LineStatus status = pump(left);
      if (status == LineStatus::timed_out) return status;
      if (status == LineStatus::failed) {
        if (refused_ || connection_->ended()) continue;
        return fail(connection_->error());
      }
      // Telnet commands, and words of the server held back, are no bytes
      // from the radio: wait on, within the bound.
      if (left == 0 && taken_ == waiting_.size()) return LineStatus::timed_out;
    }
  }

  LineStatus wait_ready(int /*bound_ms*/) override { return LineStatus::done; }

  // Done once the bytes are handed to the connection and it still stands:
  // the server's acknowledgement of each would wait on its delayed ACK, and
  // finish() waits for better proof than that.
  LineStatus drain(int /*bound_ms*/) override {
    if (failed_) return LineStatus::failed;
    pump_all();
    if (flooded()) return fail(flooding_reason);
    if (refused_) return reconnect() ? LineStatus::done : LineStatus::failed;
    if (connection_->ended()) return fail(ended_reason());
    return LineStatus::done;
  }

  LineStatus finish(bool answered) override {
    if (failed_) return LineStatus::failed;
    // The radio answered after the text: it has arrived, and nothing the
    // server still holds matters. With nothing written, nothing can be lost.
    if ((answered && ours_ && !refused_) || written_ == 0) {
      finished_ = true;
      return LineStatus::done;
    }
    const LineStatus status = settle(true);
    finished_ = true;
    return status;
  }

  const std::string& error() const override { return error_; }

 private:
  // Tells the server we are done and waits for it to close its end: ser2net
  // does so once its device has taken every byte, so its close shows that
  // the text is on the device. The wait is bounded by what the server can
  // still be holding (the line time of what was written) and a margin; a
  // server that never closes is left once it has passed. A reset, or words
  // other than a refusal, mean the text did not get through. With
  // `try_again`, a refusal is answered as everywhere else.
  LineStatus settle(bool try_again) {
    for (bool slept = false;;) {
      pump_all();
      if (flooded()) return fail(flooding_reason);
      if (refused_) {
        if (!try_again || !reconnect()) return LineStatus::failed;
        slept = false;
        continue;
      }
      if (connection_->ended()) {
        if (ended_cleanly()) return LineStatus::done;
        return fail(ended_reason());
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
        if (left == 0) return LineStatus::done;  // a server that keeps it open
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
    ours_ = true;
    unproven_.clear();
    return true;
  }

  // Why the connection's end failed the port, in words for the report.
  std::string ended_reason() const {
    const std::string words = ours_ ? std::string() : one_line(said_);
    if (!words.empty()) return server_closed_saying(words);
    return std::string(connection_closed_reason);
  }

  // Why a send failed the port: the connection's end, or, on a connection
  // still up, the system's reason.
  std::string failure_reason() const {
    return connection_->ended() ? ended_reason() : connection_->error();
  }

  LineStatus fail(std::string_view reason) {
    failed_ = true;
    error_ = reason;
    return LineStatus::failed;
  }

  bool flooded() const { return received_ > most_received_bytes; }

  // Connects again once the server lets us in, within what is left of the
  // wait for a busy port, and sends all that went on the refused connection.
  bool reconnect() {
    for (;;) {
      if (!pause_.wait_within(busy_deadline_)) {
        fail(busy());
        return false;
      }
      Connected connected = connect_until_let_in(*network_, address_, make_framing_, line_, clock_,
                                                 busy_deadline_, pause_);
      if (connected.set_up.kind != SetUp::Kind::ready) {
        fail(connected.set_up.problem);
        return false;
      }
      connection_ = std::move(connected.connection);
      framing_ = std::move(connected.framing);
      refused_ = false;
      said_.clear();
      received_ = 0;
      if (connection_->send(unproven_, control_bound_ms) == LineStatus::done) return true;
      pump_all();
      if (!refused_) {
        fail(failure_reason());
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
      ours_ = true;
      unproven_.clear();
      data = std::move(said_);
      said_.clear();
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
  std::shared_ptr<Network> network_;
  NetworkAddress address_;
  FramingMaker make_framing_;
  LineSettings line_;  // the remote line's, or the one assumed for it
  clock::Clock& clock_;
  clock::Deadline busy_deadline_;  // the end of the wait for a busy port
  RetryPause pause_;
  std::string waiting_;  // the radio's bytes, from `taken_` on not yet taken
  std::size_t taken_ = 0;
  bool ours_;             // the connection is known to be ours
  std::string said_;      // what the server sent while it was not
  std::string unproven_;  // what was sent on it meanwhile
  bool refused_ = false;  // the server has turned this connection away
  std::size_t written_ = 0;
  std::size_t received_ = 0;  // bytes that came over the connection
  bool failed_ = false;
  bool finished_ = false;
  std::string error_;
};

}  // namespace

Result<std::unique_ptr<Port>> open_network_port(const ResolvedPort& port, FramingMaker make_framing,
                                                const std::shared_ptr<Network>& network,
                                                clock::Clock& clock) {
  const clock::Deadline busy_deadline(clock, lock_wait_ms);
  RetryPause pause;
  Connected connected = connect_until_let_in(*network, *port.address, make_framing, port.line,
                                             clock, busy_deadline, pause);
  if (connected.set_up.kind != SetUp::Kind::ready) return Failure{connected.set_up.problem};
  return std::unique_ptr<Port>(std::make_unique<NetworkPort>(
      std::move(connected), network, *port.address, make_framing, port.line, clock, busy_deadline));
}

}  // namespace zorvik::serial
