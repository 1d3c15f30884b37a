#include "serial/network_port.h"

#include <algorithm>
#include <string_view>

#include "serial/bounds.h"
#include "serial/device_path.h"
#include "serial/rigctld_port.h"
#include "serial/telnet.h"

namespace zorvik::serial {

namespace {

// The radio's bytes kept for take_waiting and read: more than a radio has
// sent unasked in any run; a flood beyond it is counted and dropped.
constexpr std::size_t most_kept = 4096;
constexpr std::size_t receive_size = 4096;

// What a server says before it closes on a client it turns away begins
// with one of these (ser2net: "Port already in use", "Port's device
// already in use", "Device open failure: ...", "port is shutting down");
// no answer of a radio does (theirs are capitals, digits and ';').
constexpr std::string_view server_words[] = {"Port", "Device open failure", "port is shutting"};

// How much of what a raw connection said before it was known to be ours is
// kept to judge it by: far more than a line of the server's.
constexpr std::size_t most_said = 256;

// ser2net's words to a client that came while another held the port: "Port
// already in use" for the same port, "Port's device already in use" for the
// device behind it.
bool says_in_use(const std::string& text) {
  return text.find("already in use") != std::string::npos;
}

// True while `said` may yet be the server's words to a client it turns away.
bool may_be_server_words(const std::string& said) {
  for (const std::string_view words : server_words) {
    const std::size_t n = std::min(said.size(), words.size());
    if (said.compare(0, n, words, 0, n) == 0) return true;
  }
  return false;
}

// The server's words on one line, without the line breaks and anything
// that is not printable.
std::string one_line(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else if (c >= ' ' && c <= '~') {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

const std::string flooding = "the server is sending data before being asked";

// How one attempt at the port went.
struct Attempt {
  // `turned_away`: the server closed at once, as it does while another
  // client has the port; tried again.
  enum class Outcome { ready, turned_away, failed } outcome = Outcome::failed;
  std::string problem;  // after "COMn (name): "
  telnet::Session session;
  std::string waiting;  // the radio's bytes that came while setting up
};

// What a server that closed while we were setting up meant: busy, another
// refusal in its own words ("Device open failure: ..."), or, without
// words, most likely busy too: a server that closes on a client whose bytes
// it has not read resets the connection, and the words it wrote before can
// be lost with it.
Attempt turned_away(const std::string& said, const std::string& how) {
  Attempt attempt;
  const std::string words = one_line(said);
  if (says_in_use(said)) {
    attempt.outcome = Attempt::Outcome::turned_away;
    attempt.problem = busy_reason;
  } else if (words.empty()) {
    attempt.outcome = Attempt::Outcome::turned_away;
    attempt.problem = "cannot connect: the server closed the connection (" + how + ")";
  } else {
    attempt.problem = "cannot connect: the server closed the connection: " + words;
  }
  return attempt;
}

// A telnet connection: agree the options, set the line up once the server
// takes COM-PORT-OPTION, and wait for every setting's acknowledgement.
Attempt set_up_telnet(Connection& connection, clock::Clock& clock, const LineSettings& line) {
  Attempt attempt;
  // A server closing on us at any point of the setting up is turning us
  // away; what it said is in the data received so far.
  const auto failed = [&](std::string problem) {
    if (connection.ended()) return turned_away(attempt.waiting, connection.error());
    attempt.outcome = Attempt::Outcome::failed;
    attempt.problem = std::move(problem);
    return attempt;
  };
  telnet::Session& session = attempt.session;
  // An RFC 2217 server opens the telnet negotiation itself; one that says
  // nothing is most likely a raw port, which would hand our negotiation to
  // the radio as data. So nothing is sent until the server has spoken
  // telnet. Our offers are made first all the same, so that what the
  // server said is taken as its answer to them.
  const std::string offers = session.start(true);
  std::string first;
  const clock::Deadline connect_deadline(clock, connect_bound_ms);
  while (!telnet::has_command(first)) {
    if (first.size() > most_received_bytes) return failed("cannot connect: " + flooding);
    const int left = connect_deadline.left_ms();
    const LineStatus status =
        left == 0 ? LineStatus::timed_out : connection.receive(first, receive_size, left);
    if (connection.ended()) return turned_away(first, connection.error());
    if (status == LineStatus::failed) return failed("cannot connect: " + connection.error());
    if (status == LineStatus::timed_out) {
      return failed("not an RFC 2217 server: it did not negotiate telnet within " +
                    std::to_string(connect_bound_ms) + " ms; socket:// is for a raw serial server");
    }
  }
  if (connection.send(offers, control_bound_ms) != LineStatus::done) {
    return failed("cannot connect: " + connection.error());
  }
  {
    std::string reply;
    session.receive(first, attempt.waiting, reply);
    if (attempt.waiting.size() > most_kept) attempt.waiting.resize(most_kept);
    if (!reply.empty() && connection.send(reply, control_bound_ms) == LineStatus::failed) {
      return failed("cannot connect: " + connection.error());
    }
  }
  const clock::Deadline deadline(clock, line_setup_bound_ms);
  bool settings_sent = false;
  // Every byte the server sends while the line is set up counts, telnet
  // commands included: none of it was asked for beyond a few answers.
  std::size_t received = first.size();
  for (;;) {
    if (received > most_received_bytes) return failed("cannot connect: " + flooding);
    using State = telnet::Session::State;
    if (session.ours(telnet::com_port_option) == State::no) {
      return failed(
          "cannot set the line up: the server refuses the COM-PORT-OPTION (RFC 2217); "
          "socket:// connects without it");
    }
    if (!settings_sent && session.ours(telnet::com_port_option) == State::yes) {
      if (connection.send(telnet::line_setup(line), control_bound_ms) != LineStatus::done) {
        return failed("cannot set the line up: " + connection.error());
      }
      settings_sent = true;
    }
    if (telnet::acknowledged(session.line_report(), line)) {
      const std::string mismatch = telnet::report_mismatch(session.line_report(), line);
      if (!mismatch.empty()) return failed("cannot set the line up: " + mismatch);
      attempt.outcome = Attempt::Outcome::ready;
      return attempt;
    }
    const int left = deadline.left_ms();
    if (left == 0) {
      return failed(settings_sent
                        ? "cannot set the line up: the server did not acknowledge the settings"
                        : "cannot set the line up: the server did not take up COM-PORT-OPTION");
    }
    std::string bytes;
    const LineStatus status = connection.receive(bytes, receive_size, left);
    received += bytes.size();
    std::string reply;
    std::string data;
    session.receive(bytes, data, reply);
    if (attempt.waiting.size() < most_kept) {
      attempt.waiting.append(data, 0, most_kept - attempt.waiting.size());
    }
    if (status == LineStatus::failed) return failed("cannot connect: " + connection.error());
    if (!reply.empty() && connection.send(reply, control_bound_ms) == LineStatus::failed) {
      return failed("cannot connect: " + connection.error());
    }
  }
}

// Connects to `address` and sets the connection up, trying again while the
// server turns us away, until `busy_deadline`.
struct Connected {
  std::unique_ptr<Connection> connection;
  Attempt attempt;
};
Connected connect_until_let_in(Network& network, const NetworkAddress& address,
                               const LineSettings& line, clock::Clock& clock,
                               const clock::Deadline& busy_deadline) {
  const bool telnet = address.protocol == NetworkProtocol::rfc2217;
  std::string last_problem;
  for (;;) {
    Connected connected;
    std::string reason;
    connected.connection = network.connect(address, connect_bound_ms, reason);
    if (!connected.connection) {
      connected.attempt.problem = "cannot connect: " + reason;
      return connected;
    }
    // A raw server says nothing to a client it serves: the connection is
    // taken as ready at once, and a refusal is met by the port when it
    // comes (NetworkPort below).
    if (telnet) {
      connected.attempt = set_up_telnet(*connected.connection, clock, line);
    } else {
      connected.attempt.outcome = Attempt::Outcome::ready;
    }
    if (connected.attempt.outcome != Attempt::Outcome::turned_away) return connected;
    // Once the port was said to be busy, that is what the run reports.
    if (last_problem.rfind("busy", 0) != 0) last_problem = connected.attempt.problem;
    connected.connection.reset();
    if (busy_deadline.left_ms() <= busy_retry_ms) {
      connected.attempt.outcome = Attempt::Outcome::failed;
      connected.attempt.problem = last_problem;
      return connected;
    }
    clock.sleep_ms(busy_retry_ms);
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
              const LineSettings& line, clock::Clock& clock, const clock::Deadline& busy_deadline)
      : connection_(std::move(connected.connection)),
        network_(std::move(network)),
        address_(address),
        line_(line),
        clock_(clock),
        busy_deadline_(busy_deadline),
        telnet_(address.protocol == NetworkProtocol::rfc2217),
        session_(connected.attempt.session),
        waiting_(std::move(connected.attempt.waiting)),
        ours_(telnet_) {}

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
    if (flooded() && written_ == 0) return fail(flooding);
    const std::string one(1, static_cast<char>(byte));
    if (!ours_) unproven_ += one;
    ++written_;
    // A refused connection takes nothing: the byte goes on the next one.
    if (refused_) return LineStatus::done;
    if (connection_->ended()) return fail(ended_reason());
    const LineStatus status = connection_->send(
        telnet_ ? telnet::escape_data(one, session_.sending_binary()) : one, bound_ms);
    if (status == LineStatus::failed) {
      pump_all();
      if (refused_) return LineStatus::done;
      return fail(ended_reason());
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
      if (flooded()) return fail(flooding);
      if (taken_ < waiting_.size()) {
        const std::size_t n = std::min(most, waiting_.size() - taken_);
        into.append(waiting_, taken_, n);
        forget_taken(taken_ + n);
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
    if (flooded()) return fail(flooding);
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
      if (flooded()) return fail(flooding);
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
      if (flooded()) return fail(flooding);
      if (refused_) {
        if (!try_again || !reconnect()) return LineStatus::failed;
        slept = false;
        continue;
      }
      if (ended_cleanly()) return LineStatus::done;
      return fail(ended_reason());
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
    if (!words.empty()) return "the server closed the connection: " + words;
    return std::string(connection_closed_reason);
  }

  LineStatus fail(const std::string& reason) {
    failed_ = true;
    error_ = reason;
    return LineStatus::failed;
  }

  bool flooded() const { return received_ > most_received_bytes; }

  // Connects again once the server lets us in, within what is left of the
  // wait for a busy port, and sends all that went on the refused connection.
  bool reconnect() {
    for (;;) {
      if (busy_deadline_.left_ms() <= busy_retry_ms) {
        fail(std::string(busy_reason));
        return false;
      }
      clock_.sleep_ms(busy_retry_ms);
      Connected connected =
          connect_until_let_in(*network_, address_, line_, clock_, busy_deadline_);
      if (connected.attempt.outcome != Attempt::Outcome::ready) {
        fail(connected.attempt.problem);
        return false;
      }
      connection_ = std::move(connected.connection);
      refused_ = false;
      said_.clear();
      if (connection_->send(unproven_, control_bound_ms) == LineStatus::done) return true;
      pump_all();
      if (!refused_) {
        fail(ended_reason());
        return false;
      }
    }
  }

  // Takes all the server has sent by now, so that a flood is met whole,
  // never more than the cap on what may come unasked.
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
    if (telnet_) {
      std::string reply;
      session_.receive(bytes, data, reply);
      if (!reply.empty()) connection_->send(reply, control_bound_ms);
    } else {
      data = std::move(bytes);
    }
    if (!ours_) {
      // Held back while it may be the server's words; once it cannot, the
      // radio has spoken and the connection is ours.
      if (said_.size() < most_said) said_.append(data, 0, most_said - said_.size());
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
    if (waiting_.size() < most_kept) waiting_.append(data, 0, most_kept - waiting_.size());
  }

  // Marks the waiting bytes before `end` as taken, all at once.
  void forget_taken(std::size_t end) {
    taken_ = end;
    if (taken_ == waiting_.size()) {
      waiting_.clear();
      taken_ = 0;
    }
  }

  std::unique_ptr<Connection> connection_;
  std::shared_ptr<Network> network_;
  NetworkAddress address_;
  LineSettings line_;  // the remote line's, or the one assumed for it
  clock::Clock& clock_;
  clock::Deadline busy_deadline_;  // the end of the wait for a busy port
  bool telnet_;
  telnet::Session session_;
  std::string waiting_;  // the radio's bytes, from `taken_` on not yet taken
  std::size_t taken_ = 0;
  bool ours_;             // the connection is known to be ours
  std::string said_;      // what the server sent while it was not
  std::string unproven_;  // what was sent on it meanwhile
  bool refused_ = false;  // the server has turned this connection away
  std::size_t written_ = 0;
  std::size_t received_ = 0;  // bytes that came from the server
  bool failed_ = false;
  bool finished_ = false;
  std::string error_;
};

}  // namespace

OpenedPort open_network_port(int number, const std::string& name, const LineSettings& line,
                             const std::shared_ptr<Network>& network_pointer, clock::Clock& clock) {
  Network& network = *network_pointer;
  const std::string where = port_name(number) + " (" + name + ")";
  std::string problem;
  const std::optional<NetworkAddress> address = parse_network_name(name, problem);
  if (!address) return {nullptr, where + ": not a network address: " + problem, where};
  if (address->protocol == NetworkProtocol::rigctld) {
    return open_rigctld_port(number, name, *address, network_pointer, clock);
  }
  // A raw connection to a program that reads text commands of its own
  // would have it act on the radio's text in its own way: refused before
  // anything is sent.
  if (address->protocol == NetworkProtocol::raw) {
    if (address->port == rigctld_default_port) {
      return {nullptr, where + ": that is rigctld's port: use rigctld://HOST:PORT", where};
    }
    if (address->port == flrig_port) {
      return {nullptr,
              where +
                  ": that is flrig's port: flrig takes no radio text; let rigctld or ser2net "
                  "serve the radio, or close flrig and use the serial port",
              where};
    }
  }

  const clock::Deadline busy_deadline(clock, lock_wait_ms);
  Connected connected = connect_until_let_in(network, *address, line, clock, busy_deadline);
  if (connected.attempt.outcome != Attempt::Outcome::ready) {
    return {nullptr, where + ": " + connected.attempt.problem, where};
  }
  return {std::make_unique<NetworkPort>(std::move(connected), network_pointer, *address, line,
                                        clock, busy_deadline),
          {},
          where};
}

}  // namespace zorvik::serial
