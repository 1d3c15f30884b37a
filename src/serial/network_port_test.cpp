#include "serial/network_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "clock/fake_clock.h"
#include "serial/bounds.h"
#include "serial/fake_serial_service.h"
#include "serial/open_port.h"
#include "serial/telnet.h"

namespace zorvik::serial {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (const int v : values) text += static_cast<char>(v);
  return text;
}

// What a server does on one connection: each receive gets the next piece;
// after the last the server closes its end, or falls quiet.
struct Script {
  std::vector<std::string> pieces;
  bool closes = false;
};

// What happened on one connection, kept past the connection's end.
struct Record {
  std::string sent;
  bool finished_sending = false;
  long long finished_at = -1;  // the clock's time when it was
  bool server_gone = false;    // set by the test: the server closes now
};

// The clock moves only when waited on, so no case takes real time: a
// receive that times out has waited its whole bound.
using clock::FakeClock;

// The wait for a port that is turned away as busy, as the program's
// documentation states it.
constexpr long long documented_lock_wait_ms = 10'000;

class ScriptedConnection final : public Connection {
 public:
  ScriptedConnection(Script script, std::shared_ptr<Record> record,
                     std::shared_ptr<FakeClock> clock)
      : script_(std::move(script)), record_(std::move(record)), clock_(std::move(clock)) {}

  LineStatus send(std::string_view bytes, int) override {
    if (ended_) {
      error_ = "the line hung up";
      return LineStatus::failed;
    }
    record_->sent += bytes;
    return LineStatus::done;
  }
  LineStatus receive(std::string& into, std::size_t, int bound_ms) override {
    if (next_ < script_.pieces.size()) {
      into += script_.pieces[next_++];
      return LineStatus::done;
    }
    if (script_.closes || record_->server_gone) {
      ended_ = true;
      error_ = "the line hung up";
      return LineStatus::failed;
    }
    clock_->now += bound_ms;
    return LineStatus::timed_out;
  }
  LineStatus drain(int) override { return LineStatus::done; }
  void finish_sending() override {
    record_->finished_sending = true;
    record_->finished_at = clock_->now;
  }
  bool ended() const override { return ended_; }
  const std::string& error() const override { return error_; }

 private:
  Script script_;
  std::size_t next_ = 0;
  std::shared_ptr<Record> record_;
  std::shared_ptr<FakeClock> clock_;
  bool ended_ = false;
  std::string error_;
};

// Each connection attempt takes the next script; past the last, the last
// is used again. An empty `refusal` lets the connection be made.
class ScriptedNetwork final : public Network {
 public:
  std::vector<Script> scripts;
  std::string refusal;
  std::vector<std::shared_ptr<Record>> records;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

  Result<std::unique_ptr<Connection>> connect(const NetworkAddress&, int) override {
    if (!refusal.empty()) return Failure{refusal};
    records.push_back(std::make_shared<Record>());
    const std::size_t i = std::min(records.size() - 1, scripts.size() - 1);
    return std::unique_ptr<Connection>(
        std::make_unique<ScriptedConnection>(scripts[i], records.back(), clock));
  }
};

const std::string in_use = "Port already in use\r\n";
const std::string greeting = bytes(
    {255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44});
std::string ack(int command, std::initializer_list<int> value) {
  std::string text = bytes({255, 250, 44, command});
  for (const int v : value) text += static_cast<char>(v);
  return text + bytes({255, 240});
}
const std::string acks =
    ack(101, {0, 0, 0x12, 0xC0}) + ack(102, {8}) + ack(103, {1}) + ack(104, {1}) + ack(105, {1});
const LineSettings line_4800{4800, 8, Parity::none, 1};

struct OpenedPort {
  std::unique_ptr<Port> port;
  std::string problem;
};

struct Opened {
  OpenedPort opened;
  std::shared_ptr<ScriptedNetwork> network;
};

Opened open_with(const std::string& name, std::vector<Script> scripts, std::string refusal = {}) {
  auto network = std::make_shared<ScriptedNetwork>();
  network->scripts = std::move(scripts);
  network->refusal = std::move(refusal);
  FakeSerialService service(*network->clock);
  service.sockets = network;
  PortSettings settings;
  settings[1].device = name;
  Result<OpenPort> result = open_port(1, settings, service);
  OpenedPort opened;
  if (result) {
    EXPECT_EQ(result->resolved.line, line_4800);
    opened.port = std::move(result->port);
  }
  opened.problem = result.problem();
  return {std::move(opened), network};
}

TEST(NetworkPort, ARawConnectionToAProgramWithItsOwnCommandsIsNeverMade) {
  const struct {
    std::string name;
    std::string problem;
  } cases[] = {
      {"socket://127.0.0.1:4532",
       "COM1 (socket://127.0.0.1:4532): that is rigctld's port: use rigctld://HOST:PORT"},
      {"SOCKET://shack:4532",
       "COM1 (SOCKET://shack:4532): that is rigctld's port: use rigctld://HOST:PORT"},
      {"socket://[::1]:12345",
       "COM1 (socket://[::1]:12345): that is flrig's port: flrig takes no radio text; let "
       "rigctld or ser2net serve the radio, or close flrig and use the serial port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Opened o = open_with(c.name, {{{}, false}});
    EXPECT_EQ(o.opened.port, nullptr);
    EXPECT_EQ(o.opened.problem, c.problem);
    EXPECT_TRUE(o.network->records.empty()) << "connected";
  }
  // A raw serial server may listen on any other port.
  EXPECT_NE(open_with("socket://h:4533", {{{}, false}}).opened.port, nullptr);
}

TEST(NetworkPort, OpeningEndsReadyOrWithOneLineNamingThePortAndTheAddress) {
  const int tries_in_wait = lock_wait_ms / (refusal_wait_ms + busy_retry_ms);
  const struct {
    const char* what;
    std::string name;
    std::vector<Script> scripts;
    std::string refusal;
    std::string problem;  // "" = ready
    std::size_t attempts;
  } cases[] = {
      {"raw, the server quiet", "socket://h:1", {{{}, false}}, "", "", 1},
      {"raw, busy twice, then ours",
       "socket://h:1",
       {{{in_use}, true}, {{in_use}, true}, {{}, false}},
       "",
       "",
       3},
      {"raw, busy throughout",
       "socket://h:1",
       {{{in_use}, true}},
       "",
       "COM1 (socket://h:1): busy: another program is using the port",
       0},
      {"raw, the server's own refusal",
       "socket://h:1",
       {{{"Device open failure: Value or file not found\r\n"}, true}},
       "",
       "COM1 (socket://h:1): cannot connect: the server closed the connection: Device open "
       "failure: Value or file not found",
       1},
      {"raw, the radio talks first", "socket://h:1", {{{"ID004;"}, false}}, "", "", 1},
      {"nothing listening",
       "socket://h:1",
       {{{}, false}},
       "Connection refused",
       "COM1 (socket://h:1): cannot connect: Connection refused",
       0},
      {"not an address",
       "rfc2217://h",
       {{{}, false}},
       "",
       "COM1 (rfc2217://h): not a network address: no port after the host",
       0},
      {"telnet, as ser2net answers", "rfc2217://h:1", {{{greeting, acks}, false}}, "", "", 1},
      {"telnet, busy once",
       "rfc2217://h:1",
       {{{greeting, in_use}, true}, {{greeting, acks}, false}},
       "",
       "",
       2},
      {"telnet, closed without words once",
       "rfc2217://h:1",
       {{{greeting}, true}, {{greeting, acks}, false}},
       "",
       "",
       2},
      {"telnet, closed without words throughout",
       "rfc2217://h:1",
       {{{greeting}, true}},
       "",
       "COM1 (rfc2217://h:1): cannot connect: the server closed the connection (the line hung "
       "up)",
       0},
      {"telnet, COM-PORT-OPTION refused",
       "rfc2217://h:1",
       {{{bytes({255, 254, 44, 255, 253, 0})}, false}},
       "",
       "COM1 (rfc2217://h:1): cannot set the line up: the server refuses the COM-PORT-OPTION "
       "(RFC 2217); socket:// connects without it",
       1},
      {"telnet, COM-PORT-OPTION never taken up",
       "rfc2217://h:1",
       {{{bytes({255, 251, 3})}, false}},
       "",
       "COM1 (rfc2217://h:1): cannot set the line up: the server did not take up "
       "COM-PORT-OPTION",
       1},
      {"telnet, a server that never speaks telnet",
       "rfc2217://h:1",
       {{{}, false}},
       "",
       "COM1 (rfc2217://h:1): not an RFC 2217 server: it did not negotiate telnet within 2000 "
       "ms; socket:// is for a raw serial server",
       1},
      {"telnet, a raw port where the radio talks",
       "rfc2217://h:1",
       {{{"ID004;"}, false}},
       "",
       "COM1 (rfc2217://h:1): not an RFC 2217 server: it did not negotiate telnet within 2000 "
       "ms; socket:// is for a raw serial server",
       1},
      {"telnet, settings never acknowledged",
       "rfc2217://h:1",
       {{{greeting}, false}},
       "",
       "COM1 (rfc2217://h:1): cannot set the line up: the server did not acknowledge the "
       "settings",
       1},
      {"telnet, another speed acknowledged first",
       "rfc2217://h:1",
       {{{greeting, ack(101, {0, 0, 0x25, 0x80}) + acks.substr(10)}, false}},
       "",
       "COM1 (rfc2217://h:1): cannot set the line up: the server set 9600 baud, not 4800",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Opened o = open_with(c.name, c.scripts, c.refusal);
    EXPECT_EQ(o.opened.problem, c.problem);
    if (c.problem.find("not an RFC 2217 server") != std::string::npos) {
      // Not a byte for a raw port to hand the radio.
      EXPECT_EQ(o.network->records.at(0)->sent, "");
    }
    EXPECT_EQ(o.opened.port != nullptr, c.problem.empty());
    if (c.attempts > 0) {
      EXPECT_EQ(o.network->records.size(), c.attempts);
    } else if (c.problem.find("busy") != std::string::npos ||
               c.problem.find("hung up") != std::string::npos) {
      // Tried again until the wait ran out, and no longer.
      EXPECT_GE(o.network->records.size(), static_cast<std::size_t>(tries_in_wait));
      EXPECT_LE(o.network->clock->now, lock_wait_ms + refusal_wait_ms + line_setup_bound_ms);
      // A server that turns every try away at once: the documented 10 s, less
      // at most the pause before a try that would end after them.
      EXPECT_GE(o.network->clock->now, documented_lock_wait_ms - busy_retry_ms);
      EXPECT_LE(o.network->clock->now, documented_lock_wait_ms);
    }
  }
}

TEST(NetworkPort, TelnetSetsTheLineThenEscapesDataBothWays) {
  Opened o = open_with("rfc2217://h:1",
                       {{{greeting, acks, bytes({'I', 'D', 255, 255, ';', 255, 241})}, false}});
  ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
  Port& port = *o.opened.port;
  const Record& record = *o.network->records.front();
  telnet::Session fresh;
  EXPECT_EQ(record.sent, fresh.start(true) + bytes({255, 254, 1}) + telnet::line_setup(line_4800));

  std::string read;
  EXPECT_EQ(port.read(read, 100, 1000), LineStatus::done);
  EXPECT_EQ(read, bytes({'I', 'D', 255, ';'}));
  const std::size_t before = record.sent.size();
  EXPECT_EQ(port.write_byte(';', 1000), LineStatus::done);
  EXPECT_EQ(port.write_byte(255, 1000), LineStatus::done);
  EXPECT_EQ(record.sent.substr(before), bytes({';', 255, 255}));
  std::uint8_t byte = 0;
  EXPECT_FALSE(port.take_waiting(byte));
  EXPECT_EQ(port.read(read, 100, 50), LineStatus::timed_out);

  o.opened.port.reset();
  EXPECT_TRUE(o.network->records.front()->finished_sending) << "closing tells the server";
}

TEST(NetworkPort, RawPassesBytesAsTheyAreAndAServerGoneFailsTheNextWrite) {
  Opened o = open_with("socket://h:1", {{{"ID004;"}, false}});
  ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
  Port& port = *o.opened.port;
  std::uint8_t byte = 0;
  ASSERT_TRUE(port.take_waiting(byte));
  EXPECT_EQ(byte, 'I');
  std::string read;
  EXPECT_EQ(port.read(read, 3, 1000), LineStatus::done);
  EXPECT_EQ(read, "D00");
  EXPECT_EQ(port.write_byte(255, 1000), LineStatus::done);
  EXPECT_EQ(o.network->records.front()->sent, bytes({255}));

  // The server goes once the port is open: the next write meets it.
  o.network->records.front()->server_gone = true;
  EXPECT_EQ(port.write_byte(';', 1000), LineStatus::failed);
  EXPECT_EQ(port.error(), "the line hung up");
  EXPECT_EQ(o.network->records.front()->sent, bytes({255}));
}

// A server drops what it has not yet written to its device when its
// client goes, so closing waits the line time of what was written and a
// quarter of a second more before it says it is done, within the bound on
// closing; with nothing written, it says so at once.
TEST(NetworkPort, ClosingGivesTheServerTimeToWriteWhatWasSent) {
  // The line time of n characters at 4800 baud, 8N1: 10 bits each.
  const auto line_time = [](long n) { return (n * 10 * 1000 + 4799) / 4800; };
  constexpr long documented_settle_ms = 250;
  const struct {
    const char* what;
    std::size_t written;
    long long settle;
  } cases[] = {
      {"nothing written", 0, 0},
      {"one character", 1, line_time(1) + documented_settle_ms},
      {"a frequency command", 15, line_time(15) + documented_settle_ms},
      {"more than the bound on closing allows", 1000, drain_bound_ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"socket://h:1", "rfc2217://h:1"}) {
      SCOPED_TRACE(name);
      const bool telnet = std::string(name).rfind("rfc2217", 0) == 0;
      Script script;
      if (telnet) script.pieces = {greeting, acks};
      Opened o = open_with(name, {script});
      ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
      for (std::size_t i = 0; i < c.written; ++i) {
        ASSERT_EQ(o.opened.port->write_byte('x', 1000), LineStatus::done);
      }
      const long long closing = o.network->clock->now;
      o.opened.port.reset();
      const Record& record = *o.network->records.front();
      ASSERT_TRUE(record.finished_sending);
      EXPECT_EQ(record.finished_at - closing, c.settle);
      EXPECT_EQ(o.network->clock->now - closing, drain_bound_ms)
          << "then waits for the server's end, within the bound";
    }
  }
}

}  // namespace
}  // namespace zorvik::serial
