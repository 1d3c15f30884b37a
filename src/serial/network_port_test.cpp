#include "serial/network_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "clock/fake_clock.h"
#include "serial/bounds.h"
#include "serial/fake_serial_service.h"
#include "serial/open_port.h"
#include "serial/port_problems.h"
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
  bool resets = false;                // the close is a reset
  bool closes_when_finished = false;  // once told nothing more comes, as ser2net does
  bool after_text = false;            // nothing comes until something was sent
  bool refuses_send = false;          // the first send fails: the server has closed
};

// What happened on one connection, kept past the connection's end.
struct Record {
  std::string sent;
  bool finished_sending = false;
  long long finished_at = -1;         // the clock's time when it was
  bool server_gone = false;           // set by the test: the server closes now
  std::vector<std::string> arriving;  // set by the test: the server sends these now
  std::string send_error;             // set by the test: sends fail so now, the connection still up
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
    if (!record_->send_error.empty()) {
      error_ = record_->send_error;
      return LineStatus::failed;
    }
    if (script_.refuses_send) {
      script_.refuses_send = false;
      script_.closes = true;
      error_ = "the line hung up";
      return LineStatus::failed;
    }
    record_->sent += bytes;
    return LineStatus::done;
  }
  LineStatus receive(std::string& into, std::size_t, int bound_ms) override {
    if (script_.after_text && record_->sent.empty()) {
      clock_->now += bound_ms;
      return LineStatus::timed_out;
    }
    if (next_ < script_.pieces.size()) {
      into += script_.pieces[next_++];
      return LineStatus::done;
    }
    if (!record_->arriving.empty()) {
      into += record_->arriving.front();
      record_->arriving.erase(record_->arriving.begin());
      return LineStatus::done;
    }
    if (script_.closes || record_->server_gone ||
        (script_.closes_when_finished && record_->finished_sending)) {
      ended_ = true;
      error_ = "the line hung up";
      return LineStatus::failed;
    }
    clock_->now += bound_ms;
    return LineStatus::timed_out;
  }
  void finish_sending() override {
    record_->finished_sending = true;
    record_->finished_at = clock_->now;
  }
  bool ended() const override { return ended_; }
  bool reset() const override { return ended_ && script_.resets; }
  bool await_reset(int bound_ms) override {
    if (!reset()) clock_->now += bound_ms;
    return reset();
  }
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
const std::string text = ";FA00014111510;";

// What an observer is told of `text` when all of it was handed on (`sent`)
// or none of it.
std::string told(const std::string& of, bool sent) {
  std::string record;
  for (const char ch : of) (record += sent ? '+' : '-') += ch;
  return record;
}

// `text` sent on `port` with a bound of a second.
Delivery send(Port& port, const std::string& what, SendRecord& record, clock::Clock& clock) {
  return port.send_text(what, record, clock::Deadline(clock, 1000));
}

struct OpenedPort {
  std::unique_ptr<Port> port;
  std::string problem;
  FailureKind kind = FailureKind::refused;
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
  opened.kind = result.failure().kind;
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
  const int tries_in_wait = lock_wait_ms / busy_retry_ms;
  const struct {
    const char* what;
    std::string name;
    std::vector<Script> scripts;
    std::string refusal;
    std::string problem;  // "" = ready
    std::size_t attempts;
  } cases[] = {
      {"raw, the server quiet", "socket://h:1", {{{}, false}}, "", "", 1},
      // A raw server's verdict comes when the port is used (below).
      {"raw, busy", "socket://h:1", {{{in_use}, true}}, "", "", 1},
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
      EXPECT_LE(o.network->clock->now, lock_wait_ms + line_setup_bound_ms);
      // A server that turns every try away at once: the documented 10 s, less
      // at most the pause before a try that would end after them.
      EXPECT_GE(o.network->clock->now, documented_lock_wait_ms - busy_retry_ms);
      EXPECT_LE(o.network->clock->now, documented_lock_wait_ms);
    }
  }
}

// Once a server has said the port is busy, that is the verdict: a later
// try it turns away in another way (a close without words) does not
// overwrite it, and the failure is of the busy kind, whatever its words.
TEST(NetworkPort, ABusyVerdictStandsOverALaterRefusalOfAnotherKind) {
  Opened o = open_with("rfc2217://h:1", {{{greeting, in_use}, true}, {{greeting}, true}});
  EXPECT_EQ(o.opened.port, nullptr);
  EXPECT_EQ(o.opened.problem, "COM1 (rfc2217://h:1): " + busy());
  EXPECT_GE(o.network->records.size(), 3u) << "tried again after the close without words";
  EXPECT_EQ(o.opened.kind, FailureKind::busy);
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
  SendRecord told_of;
  EXPECT_EQ(send(port, bytes({';', 255}), told_of, *o.network->clock), Delivery::whole);
  EXPECT_EQ(told_of.told, "+;+" + bytes({255})) << "a telnet connection is ours from the start";
  EXPECT_EQ(record.sent.substr(before), bytes({';', 255, 255}));
  EXPECT_EQ(port.read(read, 100, 50), LineStatus::timed_out);

  o.opened.port.reset();
  EXPECT_TRUE(o.network->records.front()->finished_sending) << "closing tells the server";
}

TEST(NetworkPort, RawPassesBytesAsTheyAreAndAServerGoneFailsTheNextText) {
  Opened o = open_with("socket://h:1", {{{"ID004;"}, false}});
  ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
  Port& port = *o.opened.port;
  std::string read;
  EXPECT_EQ(port.read(read, 3, 1000), LineStatus::done);
  EXPECT_EQ(read, "ID0");
  SendRecord first;
  EXPECT_EQ(send(port, bytes({255}), first, *o.network->clock), Delivery::whole);
  EXPECT_EQ(first.told, "+" + bytes({255})) << "the radio has spoken: the connection is ours";
  EXPECT_EQ(o.network->records.front()->sent, bytes({255}));

  // The server goes once the port is open: the next text meets it.
  o.network->records.front()->server_gone = true;
  SendRecord second;
  EXPECT_EQ(send(port, ";", second, *o.network->clock), Delivery::cut);
  EXPECT_EQ(second.told, "-;");
  EXPECT_EQ(port.failure().problem,
            std::string(connection_closed_reason) + " after 0 of 1 characters");
  EXPECT_EQ(port.failure().kind, FailureKind::closed);
  EXPECT_EQ(o.network->records.front()->sent, bytes({255}));
}

// A send that fails while the connection is still up (the system gave up on
// it) fails the text with the system's reason, not as a close.
TEST(NetworkPort, ASendThatFailsOnAConnectionStillUpSaysTheSystemsReason) {
  for (const char* name : {"socket://h:1", "rfc2217://h:1"}) {
    SCOPED_TRACE(name);
    Script script;
    if (std::string(name).rfind("rfc2217", 0) == 0) script.pieces = {greeting + acks};
    Opened o = open_with(name, {script});
    ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
    o.network->records.back()->send_error = "Connection timed out";
    Port& port = *o.opened.port;
    SendRecord record;
    EXPECT_EQ(send(port, ";", record, *o.network->clock), Delivery::cut);
    EXPECT_EQ(record.told, "-;");
    EXPECT_EQ(port.failure().problem, "Connection timed out");
    EXPECT_EQ(port.failure().kind, FailureKind::system);
  }
}

// A raw server turns a client away with its words and a close, before it
// connects its device. Turned away before the text went, nothing is lost:
// the text goes on the connection the server lets in. Turned away after it
// went, the text goes again only when the refusal shows the server read
// none of it, as ser2net's close with our bytes unread does (a reset); a
// server that read it (its close came in order) and then said it is busy
// is not asked again, and whether the text arrived cannot be known. Words
// of its own, or a close without words, fail the text: it may have taken
// part of it, so nothing is sent again. The echo waits for the verdict.
TEST(NetworkPort, ARawTextGoesAgainOnlyWhenTheRefusalShowsNothingWasRead) {
  const std::string own_words = "Device open failure: Value or file not found\r\n";
  const std::string closed = std::string(connection_closed_reason);
  Script read_then_refused{{in_use}, true, false, false, true};
  Script unread_and_refused{{in_use}, true, true, false, true};
  const Script let_in{{}, false, false, true};
  const struct {
    const char* what;
    std::vector<Script> scripts;
    Delivery delivery;
    std::string failure;
    FailureKind kind;
    std::size_t attempts;  // 0: tried until the wait for a busy port ran out
    std::size_t copies;    // connections the text went on
  } cases[] = {
      {"let in at once", {let_in}, Delivery::whole, "", FailureKind::refused, 1, 1},
      {"reset once told the text is done",
       {{{}, false, true, true}},
       Delivery::cut,
       std::string(connection_reset_reason),
       FailureKind::closed,
       1,
       1},
      {"busy twice before the text, then let in",
       {{{in_use}, true}, {{in_use}, true}, let_in},
       Delivery::whole,
       "",
       FailureKind::refused,
       3,
       1},
      {"busy as the text went, then let in",
       {{{in_use}, false, true, false, false, true}, let_in},
       Delivery::whole,
       "",
       FailureKind::refused,
       2,
       1},
      {"busy after the text, unread, then let in",
       {unread_and_refused, let_in},
       Delivery::whole,
       "",
       FailureKind::refused,
       2,
       2},
      {"busy after reading the text",
       {read_then_refused, let_in},
       Delivery::unknown,
       busy("the server read the text, then said the port is in use"),
       FailureKind::busy,
       1,
       1},
      {"busy throughout", {{{in_use}, true}}, Delivery::cut, busy(), FailureKind::busy, 0, 0},
      {"the server's own refusal",
       {{{own_words}, true}},
       Delivery::cut,
       "the server closed the connection: Device open failure: Value or file not found",
       FailureKind::closed,
       1,
       0},
      {"closed without words",
       {{{}, true}},
       Delivery::cut,
       closed + " after 0 of 15 characters",
       FailureKind::closed,
       1,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Opened o = open_with("socket://h:1", c.scripts);
    ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
    Port& port = *o.opened.port;
    const long long start = o.network->clock->now;
    SendRecord record;
    const Delivery sent = send(port, text, record, *o.network->clock);
    EXPECT_EQ(record.told, sent == Delivery::cut ? told(text, false) : "")
        << "the echo of a text that went waits for the server's verdict";
    const Delivery delivery = sent == Delivery::cut ? sent : port.finish(false);
    EXPECT_EQ(delivery, c.delivery);
    EXPECT_EQ(record.told, told(text, c.delivery != Delivery::cut));
    EXPECT_EQ(port.failure().problem, c.failure);
    if (!c.failure.empty()) {
      EXPECT_EQ(port.failure().kind, c.kind);
    }
    if (c.attempts > 0) {
      ASSERT_EQ(o.network->records.size(), c.attempts);
    } else {
      EXPECT_GE(o.network->records.size(), static_cast<std::size_t>(lock_wait_ms / busy_retry_ms));
      EXPECT_LE(o.network->clock->now - start, documented_lock_wait_ms + 1000);
    }
    std::size_t copies = 0;
    for (const auto& connection : o.network->records) {
      EXPECT_TRUE(connection->sent.empty() || connection->sent == text) << connection->sent;
      if (connection->sent == text) ++copies;
    }
    EXPECT_EQ(copies, c.copies);
  }
}

// Once the text is written, finishing waits the text's line time, for the
// server's device to put it on the line, then tells the server nothing
// more comes and waits for it to close its end, which ser2net does once
// its device has taken every byte: at most the line time again and a
// quarter of a second more, so a server that never closes costs no more.
// A radio that answered since has shown the text arrived: no wait at all.
TEST(NetworkPort, FinishingWaitsForTheServerToHaveTheTextWithinItsLineTime) {
  // The line time of n characters at 4800 baud, 8N1: 10 bits each.
  const auto line_time = [](long n) { return (n * 10 * 1000 + 4799) / 4800; };
  constexpr long documented_margin_ms = 250;
  const struct {
    const char* what;
    std::size_t written;
    bool closes;           // the server closes once we have finished sending
    bool answered;         // the radio answered after the text
    long long shut_after;  // -1: not shut at all
    long long took;
    bool known;  // the text is known to have arrived
  } cases[] = {
      {"nothing written", 0, false, false, -1, 0, true},
      {"a frequency command, the server closes", 15, true, false, line_time(15), line_time(15),
       true},
      {"a frequency command, the server never closes", 15, false, false, line_time(15),
       2 * line_time(15) + documented_margin_ms, false},
      {"the longest command, the server never closes", 43, false, false, line_time(43),
       2 * line_time(43) + documented_margin_ms, false},
      {"answered", 15, false, true, -1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"socket://h:1", "rfc2217://h:1"}) {
      SCOPED_TRACE(name);
      const bool telnet = std::string(name).rfind("rfc2217", 0) == 0;
      Script script;
      if (telnet) script.pieces = {greeting, acks};
      // The radio's answer makes a raw connection known to be ours.
      if (c.answered) script.pieces.push_back("FA00014111510;");
      script.closes_when_finished = c.closes;
      Opened o = open_with(name, {script});
      ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
      Port& port = *o.opened.port;
      SendRecord told_of;
      ASSERT_EQ(send(port, std::string(c.written, 'x'), told_of, *o.network->clock),
                Delivery::whole);
      std::string answer;
      if (c.answered) {
        ASSERT_EQ(port.read(answer, 100, 1000), LineStatus::done);
      }
      const long long start = o.network->clock->now;
      EXPECT_EQ(port.finish(c.answered), c.known ? Delivery::whole : Delivery::unknown)
          << port.failure().problem;
      EXPECT_EQ(told_of.told, told(std::string(c.written, 'x'), true));
      const Record& record = *o.network->records.front();
      EXPECT_EQ(record.finished_sending, c.shut_after >= 0);
      if (c.shut_after >= 0) {
        EXPECT_EQ(record.finished_at - start, c.shut_after);
      }
      EXPECT_EQ(o.network->clock->now - start, c.took);
      o.opened.port.reset();
      EXPECT_EQ(o.network->clock->now - start, c.took) << "closing adds nothing";
    }
  }
}

// A server that sends more than any radio does, from the start, while the
// line is set up or while the text goes, fails the port: before the text
// when it is seen before the first character, after it otherwise, never
// part-way; what it sends is not kept.
TEST(NetworkPort, AServerThatFloodsFailsThePortNeverPartWayThroughTheText) {
  const std::string piece(4096, 'x');
  const std::vector<std::string> flood(most_received_bytes / piece.size() + 2, piece);
  const std::string flooding = "the server is sending data before being asked";
  {
    SCOPED_TRACE("raw, before the text");
    Opened o = open_with("socket://h:1", {{flood, false}});
    ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
    SendRecord record;
    EXPECT_EQ(send(*o.opened.port, text, record, *o.network->clock), Delivery::cut);
    EXPECT_EQ(record.told, told(text, false));
    EXPECT_EQ(o.opened.port->failure().problem, flooding);
    EXPECT_EQ(o.opened.port->failure().kind, FailureKind::protocol);
    EXPECT_EQ(o.network->records.front()->sent, "");
  }
  {
    // After the whole text went, whether it arrived is not known.
    SCOPED_TRACE("raw, after the text");
    Opened o = open_with("socket://h:1", {{{}, false}});
    ASSERT_NE(o.opened.port, nullptr) << o.opened.problem;
    Port& port = *o.opened.port;
    SendRecord record;
    EXPECT_EQ(send(port, text, record, *o.network->clock), Delivery::whole);
    o.network->records.front()->arriving = flood;
    EXPECT_EQ(port.finish(false), Delivery::unknown);
    EXPECT_EQ(record.told, told(text, true));
    EXPECT_EQ(port.failure().problem, flooding_after_reason);
    EXPECT_EQ(port.failure().kind, FailureKind::protocol);
    EXPECT_EQ(o.network->records.front()->sent, text);
  }
  {
    SCOPED_TRACE("telnet, while the line is set up");
    std::vector<std::string> pieces = {greeting};
    pieces.insert(pieces.end(), flood.begin(), flood.end());
    Opened o = open_with("rfc2217://h:1", {{pieces, false}});
    EXPECT_EQ(o.opened.port, nullptr);
    EXPECT_EQ(o.opened.problem, "COM1 (rfc2217://h:1): cannot connect: " + flooding);
  }
  {
    SCOPED_TRACE("telnet, before it speaks telnet");
    Opened o = open_with("rfc2217://h:1", {{flood, false}});
    EXPECT_EQ(o.opened.port, nullptr);
    EXPECT_EQ(o.opened.problem, "COM1 (rfc2217://h:1): cannot connect: " + flooding);
  }
}

}  // namespace
}  // namespace zorvik::serial
