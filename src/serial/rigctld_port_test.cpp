#include "serial/rigctld_port.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "clock/fake_clock.h"
#include "serial/bounds.h"
#include "serial/fake_serial_service.h"

namespace zorvik::serial {
namespace {

// A rigctld on the other end: `before` comes before anything is asked;
// each whole request line is answered with what `answer` makes of it (in
// pieces of at most receive_size); the end closes once `closes_after`
// requests have been answered. A receive that finds nothing waits its whole bound on
// the clock.
struct Script {
  std::string before;
  std::function<std::string(const std::string& line)> answer;
  int closes_after = -1;  // requests, once their answers are read; -1: never
};
struct FakeRigctld {
  Script script;
  std::vector<std::string> requests;  // what was sent, line by line
};

class FakeConnection final : public Connection {
 public:
  FakeConnection(FakeRigctld& server, clock::FakeClock& clock)
      : server_(server), clock_(clock), waiting_(server.script.before) {}

  LineStatus send(std::string_view bytes, int) override {
    if (ended_) return LineStatus::failed;
    pending_ += bytes;
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      const std::string line = pending_.substr(0, end + 1);
      pending_.erase(0, end + 1);
      server_.requests.push_back(line);
      if (server_.script.answer) waiting_ += server_.script.answer(line);
    }
    return LineStatus::done;
  }
  LineStatus receive(std::string& into, std::size_t most, int bound_ms) override {
    if (!waiting_.empty()) {
      const std::size_t n = std::min(most, waiting_.size());
      into.append(waiting_, 0, n);
      waiting_.erase(0, n);
      return LineStatus::done;
    }
    if (server_.script.closes_after >= 0 &&
        server_.requests.size() >= static_cast<std::size_t>(server_.script.closes_after)) {
      ended_ = true;
      return LineStatus::failed;
    }
    clock_.sleep_ms(bound_ms);
    return LineStatus::timed_out;
  }
  void finish_sending() override {}
  bool ended() const override { return ended_; }
  bool reset() const override { return false; }
  bool await_reset(int /*bound_ms*/) override { return false; }
  const std::string& error() const override { return error_; }

 private:
  FakeRigctld& server_;
  clock::FakeClock& clock_;
  std::string waiting_;
  std::string pending_;
  bool ended_ = false;
  std::string error_ = "the line hung up";
};

// rigctld's reply to `line` ("+W ARGS\n"): the echo, then `rest`.
std::string reply(const std::string& line, const std::string& rest) {
  return "send_cmd_rx: " + line.substr(3, line.size() - 4) + "\n" + rest;
}

std::function<std::string(const std::string&)> replying(const std::string& rest) {
  return [rest](const std::string& line) { return reply(line, rest); };
}

TEST(RigctldPort, EachTextsFateIsWhatRigctldsReplyToItsOwnRequestShows) {
  const std::string setting = ";FA00014111510;";
  const struct {
    std::string what;
    Script script;
    Delivery delivery;
    FailureKind kind;
    std::size_t requests;  // sent
  } cases[] = {
      {"RPRT 0", {"", replying("Reply: \nRPRT 0\n")}, Delivery::whole, FailureKind::refused, 1},
      {"a negative RPRT", {"", replying("RPRT -9\n")}, Delivery::cut, FailureKind::refused, 1},
      // Nothing is asked while rigctld talks unasked.
      {"bytes before the request",
       {"RPRT 0\n", replying("Reply: \nRPRT 0\n")},
       Delivery::cut,
       FailureKind::protocol,
       0},
      {"closed before the request", {"", nullptr, 0}, Delivery::cut, FailureKind::closed, 0},
      // Once the request has gone, only a reply tells what became of it.
      {"no reply within the bound", {"", nullptr}, Delivery::unknown, FailureKind::timed_out, 1},
      {"closed after the request",
       {"", replying("Reply: "), 1},
       Delivery::unknown,
       FailureKind::closed,
       1},
      {"a broken RPRT", {"", replying("RPRT 1\n")}, Delivery::unknown, FailureKind::protocol, 1},
      {"another request's reply",
       {"",
        [](const std::string&) { return std::string("send_cmd_rx: FA; 0\nReply: \nRPRT 0\n"); }},
       Delivery::unknown,
       FailureKind::protocol,
       1},
      {"a reply past the cap",
       {"", replying("Reply: " + std::string(most_received_bytes, 'x') + "\nRPRT 0\n")},
       Delivery::unknown,
       FailureKind::protocol,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRigctld server{c.script, {}};
    clock::FakeClock clock;
    RigctldPort port(std::make_unique<FakeConnection>(server, clock), clock);
    const RigctldExchange exchange = port.pass(setting, RigctldWants::nothing, 2032);
    EXPECT_EQ(exchange.delivery, c.delivery);
    EXPECT_EQ(exchange.failure.problem.empty(), c.delivery == Delivery::whole)
        << exchange.failure.problem;
    if (c.delivery != Delivery::whole) {
      EXPECT_EQ(exchange.failure.kind, c.kind) << exchange.failure.problem;
    }
    ASSERT_EQ(server.requests.size(), c.requests);
    if (c.requests == 1) {
      EXPECT_EQ(server.requests[0], "+W ;FA00014111510; 0\n");
    }
    // The bound is kept, and once in doubt the port asks nothing more.
    EXPECT_LE(clock.now, 2032);
    if (c.delivery != Delivery::whole && c.kind != FailureKind::refused) {
      const RigctldExchange next = port.pass("FA;", RigctldWants::answer, 2032);
      EXPECT_NE(next.delivery, Delivery::whole);
      EXPECT_EQ(server.requests.size(), c.requests);
    }
  }
}

TEST(RigctldPort, AQueryAsksEachPartEndingInASemicolonAndGetsTheirAnswersInOrder) {
  FakeRigctld server;
  server.script.answer = [](const std::string& line) {
    const std::string word = line.substr(3, line.find(' ', 3) - 3);
    return reply(line, "Reply: " + word.substr(0, 2) + "1;\nRPRT 0\n");
  };
  clock::FakeClock clock;
  RigctldPort port(std::make_unique<FakeConnection>(server, clock), clock);
  const RigctldExchange exchange = port.pass("IF;ID;", RigctldWants::answer, 1000);
  EXPECT_EQ(exchange.delivery, Delivery::whole) << exchange.failure.problem;
  EXPECT_EQ(exchange.answer, "IF1;ID1;");
  EXPECT_EQ(server.requests, (std::vector<std::string>{"+W IF; ;\n", "+W ID; ;\n"}));
  // A setting of several commands is one request.
  EXPECT_EQ(port.pass(";FN0;SP1;", RigctldWants::nothing, 1000).delivery, Delivery::whole);
  EXPECT_EQ(server.requests.back(), "+W ;FN0;SP1; 0\n");
  EXPECT_EQ(server.requests.size(), 3u);
  // A text rigctld cannot pass does not go.
  EXPECT_EQ(
      port.pass(std::string(rigctld_most_word + 1, 'A'), RigctldWants::nothing, 1000).failure.kind,
      FailureKind::refused);
  EXPECT_EQ(server.requests.size(), 3u);
}

// A text goes as one request that reads nothing back, its characters told
// as sent once rigctld answered RPRT 0; a query asks for its answer, which
// is handed on as it is read.
TEST(RigctldPort, ATextGoesAsOneRequestAndAQueryReadsItsAnswer) {
  FakeRigctld server;
  server.script.answer = [](const std::string& line) {
    return reply(line, line.size() > 3 && line.compare(line.size() - 3, 3, " ;\n") == 0
                           ? "Reply: FA00014111510;\nRPRT 0\n"
                           : "Reply: \nRPRT 0\n");
  };
  clock::FakeClock clock;
  RigctldPort port(std::make_unique<FakeConnection>(server, clock), clock);
  SendRecord record;
  EXPECT_EQ(port.send_text(";FA00014111510;", record, clock::Deadline(clock, 1000)),
            Delivery::whole);
  std::string told;
  for (const char c : std::string(";FA00014111510;")) (told += '+') += c;
  EXPECT_EQ(record.told, told);
  EXPECT_EQ(port.finish(false), Delivery::whole);
  std::string answer;
  EXPECT_EQ(port.ask("FA;", clock::Deadline(clock, 1000),
                     [&](std::string_view piece) {
                       answer += piece;
                       return true;
                     }),
            LineStatus::done);
  EXPECT_EQ(server.requests, (std::vector<std::string>{"+W ;FA00014111510; 0\n", "+W FA; ;\n"}));
  EXPECT_EQ(answer, "FA00014111510;");
  // Nothing more comes unasked.
  EXPECT_EQ(port.read(answer, 100, 100), LineStatus::timed_out);
}

// A text rigctld did not pass is told as not sent, whole; one it took
// without a reply is told as sent, its arrival unknown.
TEST(RigctldPort, AllOfATextIsToldAsRigctldsReplyShowsIt) {
  const struct {
    const char* what;
    std::string reply;  // "" = none
    Delivery delivery;
    char mark;
    FailureKind kind;
  } cases[] = {
      {"refused", "Reply: \nRPRT -9\n", Delivery::cut, '-', FailureKind::refused},
      {"no reply", "", Delivery::unknown, '+', FailureKind::timed_out},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRigctld server;
    const std::string answer = c.reply;
    server.script.answer = [answer](const std::string& line) {
      return answer.empty() ? std::string() : reply(line, answer);
    };
    clock::FakeClock clock;
    RigctldPort port(std::make_unique<FakeConnection>(server, clock), clock);
    SendRecord record;
    EXPECT_EQ(port.send_text(";UP;", record, clock::Deadline(clock, 1000)), c.delivery);
    const std::string told = {c.mark, ';', c.mark, 'U', c.mark, 'P', c.mark, ';'};
    EXPECT_EQ(record.told, told);
    EXPECT_EQ(port.finish(false), c.delivery);
    EXPECT_EQ(port.failure().kind, c.kind);
  }
}

}  // namespace
}  // namespace zorvik::serial
