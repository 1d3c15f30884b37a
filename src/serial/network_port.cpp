#include "serial/network_port.h"

#include <algorithm>

#include "serial/bounds.h"
#include "serial/port_problems.h"
#include "serial/telnet.h"

namespace zorvik::serial {

namespace {

// The radio's bytes kept for take_waiting and read; a radio that talks far
// more than anyone reads has the rest dropped.
constexpr std::size_t most_kept = 64 * 1024;
constexpr std::size_t receive_size = 4096;

// ser2net's words to a client that came while another held the port: "Port
// already in use" for the same port, "Port's device already in use" for the
// device behind it.
bool says_in_use(const std::string& text) {
  return text.find("already in use") != std::string::npos;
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

class NetworkPort final : public Port {
 public:
  NetworkPort(std::unique_ptr<Connection> connection, std::shared_ptr<Network> network, bool telnet,
              telnet::Session session, std::string waiting, const LineSettings& line)
      : connection_(std::move(connection)),
        network_(std::move(network)),
        telnet_(telnet),
        session_(session),
        waiting_(std::move(waiting)),
        line_(line) {}

  // Lets what is queued go out and gives the server time to put it on its
  // line, then tells the server we are done and waits for it to close its
  // end: within drain_bound_ms in all. A server drops what it has not yet
  // written to its device when its client goes (ser2net does), so closing
  // as soon as the bytes have reached it would cut the command's end off.
  ~NetworkPort() override {
    const long long deadline = network_->now_ms() + drain_bound_ms;
    if (connection_->drain(drain_bound_ms) != LineStatus::done) return;
    const long settle = line_time_ms(written_, line_) + remote_write_margin_ms;
    const long long left_now = deadline - network_->now_ms();
    if (written_ > 0 && left_now > 0) {
      network_->sleep_ms(static_cast<int>(settle < left_now ? settle : left_now));
    }
    connection_->finish_sending();
    std::string unread;
    for (;;) {
      const long long left = deadline - network_->now_ms();
      if (left <= 0 || connection_->ended()) return;
      unread.clear();
      if (connection_->receive(unread, receive_size, static_cast<int>(left)) ==
          LineStatus::failed) {
        return;
      }
    }
  }

  LineStatus write_byte(std::uint8_t byte, int bound_ms) override {
    // A server that has gone would take the byte into its closed socket and
    // lose it: look first.
    pump(0);
    if (connection_->ended()) return fail();
    const std::string one(1, static_cast<char>(byte));
    const LineStatus status = connection_->send(
        telnet_ ? telnet::escape_data(one, session_.sending_binary()) : one, bound_ms);
    if (status == LineStatus::done) ++written_;
    return status == LineStatus::failed ? fail() : status;
  }

  bool take_waiting(std::uint8_t& byte) override {
    if (waiting_.empty()) pump(0);
    if (waiting_.empty()) return false;
    byte = static_cast<std::uint8_t>(waiting_.front());
    waiting_.erase(0, 1);
    return true;
  }

  LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    const long long deadline = network_->now_ms() + bound_ms;
    for (;;) {
      if (!waiting_.empty()) {
        const std::size_t n = std::min(most, waiting_.size());
        into.append(waiting_, 0, n);
        waiting_.erase(0, n);
        return LineStatus::done;
      }
      const long long left = std::max(0LL, deadline - network_->now_ms());
      const LineStatus status = pump(static_cast<int>(left));
      if (status == LineStatus::failed) return fail();
      // Telnet commands alone are no bytes from the radio: wait on.
      if (status == LineStatus::timed_out || (waiting_.empty() && left == 0)) {
        return LineStatus::timed_out;
      }
    }
  }

  LineStatus wait_ready(int /*bound_ms*/) override { return LineStatus::done; }

  LineStatus drain(int bound_ms) override {
    const LineStatus status = connection_->drain(bound_ms);
    return status == LineStatus::failed ? fail() : status;
  }

  const std::string& error() const override { return error_; }

 private:
  LineStatus fail() {
    error_ = connection_->error();
    return LineStatus::failed;
  }

  // Takes what the server has sent (waiting at most `bound_ms`), answers
  // its telnet requests and keeps the radio's bytes.
  LineStatus pump(int bound_ms) {
    std::string bytes;
    const LineStatus status = connection_->receive(bytes, receive_size, bound_ms);
    if (status != LineStatus::done) return status;
    std::string data;
    if (telnet_) {
      std::string reply;
      session_.receive(bytes, data, reply);
      if (!reply.empty()) connection_->send(reply, control_bound_ms);
    } else {
      data = std::move(bytes);
    }
    if (waiting_.size() < most_kept) waiting_.append(data, 0, most_kept - waiting_.size());
    return LineStatus::done;
  }

  std::unique_ptr<Connection> connection_;
  std::shared_ptr<Network> network_;
  bool telnet_;
  telnet::Session session_;
  std::string waiting_;  // the radio's bytes not yet taken
  LineSettings line_;    // the remote line's, or the one assumed for it
  std::size_t written_ = 0;
  std::string error_;
};

// How one attempt at the port went.
struct Attempt {
  // `turned_away`: the server closed at once, as it does while another
  // client has the port; tried again.
  enum class Outcome { ready, turned_away, failed } outcome = Outcome::failed;
  std::string problem;  // after "COMn (name): "
  telnet::Session session;
  std::string waiting;  // the radio's bytes that came while setting up
};

// What a server that closed at once meant: busy, another refusal in its
// own words ("Device open failure: ..."), or, without words, most likely
// busy too: a server that closes on a client whose bytes it has not read
// resets the connection, and the words it wrote before are lost with it.
Attempt turned_away(const std::string& said, const std::string& how) {
  Attempt attempt;
  const std::string words = one_line(said);
  if (says_in_use(said)) {
    attempt.outcome = Attempt::Outcome::turned_away;
    attempt.problem = busy();
  } else if (words.empty()) {
    attempt.outcome = Attempt::Outcome::turned_away;
    attempt.problem = cannot_connect("the server closed the connection (" + how + ")");
  } else {
    attempt.problem = cannot_connect("the server closed the connection: " + words);
  }
  return attempt;
}

// A raw connection: the server says nothing to a client it serves, and
// turns one away at once, so a connection still open and quiet after
// refusal_wait_ms is ours. Whatever the radio sent meanwhile is kept.
Attempt await_raw(Connection& connection, Network& network) {
  const long long deadline = network.now_ms() + refusal_wait_ms;
  std::string said;
  for (;;) {
    const long long left = deadline - network.now_ms();
    if (left <= 0) break;
    const LineStatus status = connection.receive(said, receive_size, static_cast<int>(left));
    if (connection.ended()) return turned_away(said, connection.error());
    if (status == LineStatus::failed)
      return {Attempt::Outcome::failed, cannot_connect(connection.error()), {}, {}};
    if (status == LineStatus::timed_out) break;
  }
  Attempt attempt;
  attempt.outcome = Attempt::Outcome::ready;
  attempt.waiting = said;
  return attempt;
}

// A telnet connection: agree the options, set the line up once the server
// takes COM-PORT-OPTION, and wait for every setting's acknowledgement.
Attempt set_up_telnet(Connection& connection, Network& network, const LineSettings& line) {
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
  if (connection.send(session.start(true), control_bound_ms) != LineStatus::done) {
    return failed(cannot_connect(connection.error()));
  }
  const long long deadline = network.now_ms() + line_setup_bound_ms;
  bool settings_sent = false;
  for (;;) {
    using State = telnet::Session::State;
    if (session.ours(telnet::com_port_option) == State::no) {
      return failed(
          cannot_set_up("the server refuses the COM-PORT-OPTION (RFC 2217); "
                        "socket:// connects without it"));
    }
    if (!settings_sent && session.ours(telnet::com_port_option) == State::yes) {
      if (connection.send(telnet::line_setup(line), control_bound_ms) != LineStatus::done) {
        return failed(cannot_set_up(connection.error()));
      }
      settings_sent = true;
    }
    if (session.line_report().complete()) {
      const std::string mismatch = telnet::report_mismatch(session.line_report(), line);
      if (!mismatch.empty()) return failed(cannot_set_up(mismatch));
      attempt.outcome = Attempt::Outcome::ready;
      return attempt;
    }
    const long long left = deadline - network.now_ms();
    if (left <= 0) {
      return failed(cannot_set_up(settings_sent ? "the server did not acknowledge the settings"
                                                : "the server did not take up COM-PORT-OPTION"));
    }
    std::string bytes;
    const LineStatus status = connection.receive(bytes, receive_size, static_cast<int>(left));
    std::string reply;
    session.receive(bytes, attempt.waiting, reply);
    if (status == LineStatus::failed) return failed(cannot_connect(connection.error()));
    if (!reply.empty() && connection.send(reply, control_bound_ms) == LineStatus::failed) {
      return failed(cannot_connect(connection.error()));
    }
  }
}

}  // namespace

Result<std::unique_ptr<Port>> open_network_port(const ResolvedPort& port,
                                                const std::shared_ptr<Network>& network_pointer) {
  Network& network = *network_pointer;
  const NetworkAddress& address = *port.address;
  const bool telnet = address.protocol == NetworkProtocol::rfc2217;

  const long long deadline = network.now_ms() + lock_wait_ms;
  std::string last_problem;
  for (;;) {
    std::string reason;
    std::unique_ptr<Connection> connection = network.connect(address, connect_bound_ms, reason);
    if (!connection) return Failure{cannot_connect(reason)};
    Attempt attempt =
        telnet ? set_up_telnet(*connection, network, port.line) : await_raw(*connection, network);
    switch (attempt.outcome) {
      case Attempt::Outcome::ready:
        return std::unique_ptr<Port>(
            std::make_unique<NetworkPort>(std::move(connection), network_pointer, telnet,
                                          attempt.session, std::move(attempt.waiting), port.line));
      case Attempt::Outcome::failed:
        return Failure{attempt.problem};
      case Attempt::Outcome::turned_away:
        break;
    }
    // Once the port was said to be busy, that is what the run reports.
    if (last_problem.rfind(busy(), 0) != 0) last_problem = attempt.problem;
    connection.reset();
    if (network.now_ms() + busy_retry_ms >= deadline) return Failure{last_problem};
    network.sleep_ms(busy_retry_ms);
  }
}

}  // namespace zorvik::serial
