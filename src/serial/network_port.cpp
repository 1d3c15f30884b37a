#include "serial/network_port.h"

#include <algorithm>

#include "serial/bounds.h"
#include "serial/network_framing.h"
#include "serial/port_problems.h"
#include "serial/rigctld_port.h"

namespace zorvik::serial {

namespace {

// The radio's bytes kept for take_waiting and read; a radio that talks far
// more than anyone reads has the rest dropped.
constexpr std::size_t most_kept = 64 * 1024;

class NetworkPort final : public Port {
 public:
  NetworkPort(std::unique_ptr<Connection> connection, std::shared_ptr<Network> network,
              clock::Clock& clock, std::unique_ptr<Framing> framing, std::string waiting,
              const LineSettings& line)
      : connection_(std::move(connection)),
        network_(std::move(network)),
        clock_(clock),
        framing_(std::move(framing)),
        waiting_(std::move(waiting)),
        line_(line) {}

  // Lets what is queued go out and gives the server time to put it on its
  // line, then tells the server we are done and waits for it to close its
  // end: within drain_bound_ms in all. A server drops what it has not yet
  // written to its device when its client goes (ser2net does), so closing
  // as soon as the bytes have reached it would cut the command's end off.
  ~NetworkPort() override {
    const clock::Deadline deadline(clock_, drain_bound_ms);
    if (connection_->drain(drain_bound_ms) != LineStatus::done) return;
    if (written_ > 0) deadline.sleep_ms(line_time_ms(written_, line_) + remote_write_margin_ms);
    connection_->finish_sending();
    std::string unread;
    for (;;) {
      const int left = deadline.left_ms();
      if (left == 0 || connection_->ended()) return;
      unread.clear();
      if (connection_->receive(unread, receive_size, left) == LineStatus::failed) return;
    }
  }

  LineStatus write_byte(std::uint8_t byte, int bound_ms) override {
    // A server that has gone would take the byte into its closed socket and
    // lose it: look first.
    pump(0);
    if (connection_->ended()) return fail();
    const std::string one(1, static_cast<char>(byte));
    const LineStatus status = connection_->send(framing_->encode(one), bound_ms);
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
    const clock::Deadline deadline(clock_, bound_ms);
    for (;;) {
      if (!waiting_.empty()) {
        const std::size_t n = std::min(most, waiting_.size());
        into.append(waiting_, 0, n);
        waiting_.erase(0, n);
        return LineStatus::done;
      }
      const int left = deadline.left_ms();
      const LineStatus status = pump(left);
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
  // what its framing asks (telnet requests) and keeps the radio's bytes.
  LineStatus pump(int bound_ms) {
    std::string bytes;
    const LineStatus status = connection_->receive(bytes, receive_size, bound_ms);
    if (status != LineStatus::done) return status;
    std::string data;
    std::string reply;
    framing_->decode(bytes, data, reply);
    if (!reply.empty()) connection_->send(reply, control_bound_ms);
    if (waiting_.size() < most_kept) waiting_.append(data, 0, most_kept - waiting_.size());
    return LineStatus::done;
  }

  std::unique_ptr<Connection> connection_;
  std::shared_ptr<Network> network_;
  clock::Clock& clock_;
  std::unique_ptr<Framing> framing_;
  std::string waiting_;  // the radio's bytes not yet taken
  LineSettings line_;    // the remote line's, or the one assumed for it
  std::size_t written_ = 0;
  std::string error_;
};

}  // namespace

Result<std::unique_ptr<Port>> open_network_port(const ResolvedPort& port,
                                                const std::shared_ptr<Network>& network_pointer,
                                                clock::Clock& clock) {
  Network& network = *network_pointer;
  const NetworkAddress& address = *port.address;
  if (address.protocol == NetworkProtocol::rigctld) {
    return open_rigctld_port(address, network_pointer, clock);
  }
  // A raw connection to a program that reads text commands of its own
  // would have it act on the radio's text in its own way: refused before
  // anything is sent.
  if (address.protocol == NetworkProtocol::raw) {
    if (address.port == rigctld_default_port) {
      return Failure{"that is rigctld's port: use rigctld://HOST:PORT"};
    }
    if (address.port == flrig_port) {
      return Failure{
          "that is flrig's port: flrig takes no radio text; let rigctld or ser2net serve the "
          "radio, or close flrig and use the serial port"};
    }
  }

  const clock::Deadline deadline(clock, lock_wait_ms);
  std::string last_problem;
  for (;;) {
    Result<std::unique_ptr<Connection>> connected = network.connect(address, connect_bound_ms);
    if (!connected) return Failure{cannot_connect(connected.problem())};
    std::unique_ptr<Connection> connection = std::move(*connected);
    std::unique_ptr<Framing> framing = make_framing(address.protocol);
    SetUp set_up = framing->set_up(*connection, clock, port.line);
    switch (set_up.kind) {
      case SetUp::Kind::ready:
        return std::unique_ptr<Port>(std::make_unique<NetworkPort>(
            std::move(connection), network_pointer, clock, std::move(framing),
            std::move(set_up.waiting), port.line));
      case SetUp::Kind::failed:
        return Failure{set_up.problem};
      case SetUp::Kind::turned_away:
        break;
    }
    // Once the port was said to be busy, that is what the run reports.
    if (last_problem.rfind(busy(), 0) != 0) last_problem = set_up.problem;
    connection.reset();
    if (deadline.left_ms() <= busy_retry_ms) return Failure{last_problem};
    clock.sleep_ms(busy_retry_ms);
  }
}

}  // namespace zorvik::serial
