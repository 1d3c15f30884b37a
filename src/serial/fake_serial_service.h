#pragma once
// A serial service for tests. The test sets up how the port behaves in
// `FakeLine` (bytes waiting from the radio, writes that fail or time out, a
// transmitter that never empties, a port that cannot be opened) and reads
// back what was opened and written. The port it opens works on that one
// record, which outlives the port.

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "serial/character_port.h"
#include "serial/connection.h"
#include "serial/port.h"
#include "serial/resolve_port.h"

namespace zorvik::serial {

struct FakeLine {
  // Set up by the test.
  std::string problem;  // the port cannot be opened: this is why, after "COMn (device): "
  std::set<std::size_t> failing_writes;            // write attempts (0-based) that fail
  std::set<std::size_t> timed_out_writes;          // write attempts (0-based) that time out
  std::string failure = "Input/output error";      // Port::failure() after a failed write
  FailureKind failure_kind = FailureKind::system;  // and its kind
  std::string waiting;                             // bytes from the radio, not yet taken
  int busy_drains = 0;                             // drains that time out before one is done
  std::string take_back_problem;  // a port let go cannot be held again: this is why
  std::string finish_failure;     // finish() fails with this Port::failure(); "": it is done
  Delivery finish_delivery = Delivery::cut;  // what finish() says then
  // The radio's replies, in order: once all that was written ends with the
  // first one's `first`, its `second` joins `waiting` and the next is due.
  std::deque<std::pair<std::string, std::string>> replies;

  // Observed.
  int opened_number = -1;
  LineSettings opened_line{0, 0, Parity::none, 0};
  bool open = false;  // a port is open and not yet closed
  std::string sent;
  std::string calls;  // one letter per call: w(rite), t(ake), r(ead), d(rain); ! when let go
  std::string holds;  // g when the port was let go, h when it was held again
  std::size_t attempts = 0;
  std::vector<int> read_bounds;  // the bound of each read, in order
};

class FakePort final : public CharacterPort {
 public:
  explicit FakePort(FakeLine& line, const LineSettings& settings = LineSettings{})
      : CharacterPort(settings), line_(line) {
    line_.open = true;
  }
  ~FakePort() override { line_.open = false; }

  LineStatus read(std::string& into, std::size_t most, int bound_ms) override {
    line_.calls += held_ ? "r" : "!r";
    line_.read_bounds.push_back(bound_ms);
    if (line_.waiting.empty()) return LineStatus::timed_out;
    const std::string part = line_.waiting.substr(0, most);
    line_.waiting.erase(0, part.size());
    into += part;
    return LineStatus::done;
  }
  Delivery finish(bool /*answered*/) override {
    if (line_.finish_failure.empty()) return Delivery::whole;
    set_failure(line_.failure_kind, line_.finish_failure);
    return line_.finish_delivery;
  }

  void let_go() override {
    line_.holds += 'g';
    held_ = false;
  }
  Result<> take_back() override {
    if (!line_.take_back_problem.empty()) return Failure{line_.take_back_problem};
    line_.holds += 'h';
    held_ = true;
    return Done{};
  }

 protected:
  LineStatus write_byte(std::uint8_t byte, int /*bound_ms*/) override {
    line_.calls += held_ ? "w" : "!w";
    const std::size_t index = line_.attempts++;
    if (line_.failing_writes.count(index) != 0) {
      return set_failure(line_.failure_kind, line_.failure);
    }
    if (line_.timed_out_writes.count(index) != 0) return LineStatus::timed_out;
    line_.sent.push_back(static_cast<char>(byte));
    auto& replies = line_.replies;
    if (!replies.empty() && line_.sent.size() >= replies.front().first.size() &&
        line_.sent.compare(line_.sent.size() - replies.front().first.size(), std::string::npos,
                           replies.front().first) == 0) {
      line_.waiting += replies.front().second;
      replies.pop_front();
    }
    return LineStatus::done;
  }
  bool take_waiting(std::uint8_t& byte) override {
    line_.calls += held_ ? "t" : "!t";
    if (line_.waiting.empty()) return false;
    byte = static_cast<std::uint8_t>(line_.waiting.front());
    line_.waiting.erase(0, 1);
    return true;
  }
  // Waits as a drain does, and counts as one.
  LineStatus wait_ready(int bound_ms) override { return drain(bound_ms); }
  LineStatus drain(int /*bound_ms*/) override {
    line_.calls += held_ ? "d" : "!d";
    if (line_.busy_drains > 0) {
      --line_.busy_drains;
      return LineStatus::timed_out;
    }
    return LineStatus::done;
  }

 private:
  FakeLine& line_;
  bool held_ = true;
};

// Writes down what a port told of a text: "+c" for a character sent, "-c"
// for one not sent, "<c" for a byte the radio sent meanwhile.
class SendRecord final : public SendObserver {
 public:
  void sent(char ch) override { (told += '+') += ch; }
  void not_sent(char ch) override { (told += '-') += ch; }
  void received(char byte) override { (told += '<') += byte; }
  std::string told;
};

// A network in which nothing answers.
class NoNetwork final : public Network {
 public:
  Result<std::unique_ptr<Connection>> connect(const NetworkAddress&, int) override {
    return Failure{"no network in this test"};
  }
};

// Every port's device is `device` unless the settings name another.
class FakeSerialService final : public SerialService {
 public:
  explicit FakeSerialService(clock::Clock& clock = clock::host_clock()) : SerialService(clock) {}

  std::string default_device(int /*number*/) const override { return device; }

  Result<std::unique_ptr<Port>> open_device(const ResolvedPort& port) override {
    line.opened_number = port.number;
    line.opened_line = port.line;
    if (!line.problem.empty()) return Failure{line.problem};
    return std::unique_ptr<Port>(std::make_unique<FakePort>(line, port.line));
  }

  std::shared_ptr<Network> network() override {
    return sockets ? sockets : std::make_shared<NoNetwork>();
  }

  FakeLine line;
  std::string device = "fake";
  std::shared_ptr<Network> sockets;  // the network ports' connections; none answer when null
};

}  // namespace zorvik::serial
