#include "serial/serial_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "clock/fake_clock.h"
#include "serial/fake_serial_service.h"
#include "serial/port_problems.h"

namespace zorvik::serial {
namespace {

// Writes down what the link told it: "+c" for a character sent, "-c" for
// one that was not.
class Recorder final : public SendObserver {
 public:
  void sent(char ch) override { (told += '+') += ch; }
  void not_sent(char ch) override { (told += '-') += ch; }
  std::string told;
};

struct Link {
  FakeSerialService service;
  Recorder recorder;
  SerialLink link{service};
  FakeLine& line = service.line;
};

TEST(SerialLink, OpensThePortAt4800EightNoneOne) {
  Link l;
  EXPECT_TRUE(l.link.open_port(3));
  EXPECT_EQ(l.line.opened_number, 3);
  EXPECT_EQ(l.line.opened_line, (LineSettings{4800, 8, Parity::none, 1}));
  EXPECT_TRUE(l.line.open);
  l.link.close();
  EXPECT_FALSE(l.line.open);
}

TEST(SerialLink, SendsEveryCharacterInOrderAndDrainsAtTheEnd) {
  Link l;
  ASSERT_TRUE(l.link.open_port(1));
  l.link.send_text(";RX;", l.recorder);
  EXPECT_EQ(l.line.sent, ";RX;");
  EXPECT_EQ(l.recorder.told, "+;+R+X+;");
  // The text counts as sent once what was written has left: a drain after
  // the last character, and nothing after it.
  const std::size_t last_write = l.line.calls.rfind('w');
  ASSERT_NE(last_write, std::string::npos);
  EXPECT_EQ(l.line.calls.substr(last_write + 1), "d") << l.line.calls;
  EXPECT_TRUE(l.link.all_sent());
}

TEST(SerialLink, EmptyTextSendsNothing) {
  Link l;
  ASSERT_TRUE(l.link.open_port(1));
  l.link.send_text("", l.recorder);
  EXPECT_EQ(l.recorder.told, "");
  EXPECT_EQ(l.line.sent, "");
}

TEST(SerialLink, TakesOneWaitingByteOffBeforeEachCharacter) {
  Link l;
  l.line.waiting = "?;X";
  ASSERT_TRUE(l.link.open_port(1));
  l.link.send_text(";RX;", l.recorder);
  EXPECT_EQ(l.line.sent, ";RX;");
  EXPECT_EQ(l.line.waiting, "");  // one per character: three of four drained it
}

TEST(SerialLink, DrainsAtMostOneBytePerCharacter) {
  Link l;
  l.line.waiting = "abc";
  ASSERT_TRUE(l.link.open_port(1));
  l.link.send_text("x", l.recorder);
  EXPECT_EQ(l.line.waiting, "bc");
}

TEST(SerialLink, KeepsTheBytesItTakesOffWhenAskedTo) {
  Link l;
  l.line.waiting = "?;IF";
  ASSERT_TRUE(l.link.open_port(1));
  std::string taken = "before:";
  l.link.send_text(";RX;", l.recorder, &taken);
  EXPECT_EQ(taken, "before:?;IF");
  // Keeping them changes nothing on the line: the run is the one in which
  // they are thrown away.
  Link thrown;
  thrown.line.waiting = "?;IF";
  ASSERT_TRUE(thrown.link.open_port(1));
  thrown.link.send_text(";RX;", thrown.recorder);
  EXPECT_EQ(l.line.calls, thrown.line.calls);
  EXPECT_EQ(l.line.sent, thrown.line.sent);
  EXPECT_EQ(l.recorder.told, thrown.recorder.told);

  // What arrives while the text goes out, one byte per character.
  Link m;
  m.line.replies = {{";F", "?;"}};
  ASSERT_TRUE(m.link.open_port(1));
  std::string heard;
  m.link.send_text(";FN0;", m.recorder, &heard);
  EXPECT_EQ(heard, "?;");
}

TEST(SerialLink, AfterTheFirstFailureNothingMoreIsWrittenAndTheRestAreToldNotSent) {
  const struct {
    std::set<std::size_t> timed_out, failing;
    int busy_drains;
    std::string sent, told, failure;
  } cases[] = {
      {{1}, {}, 0, ";", "+;-R-X-;", "timed out after 2009 ms (the port is not taking characters)"},
      {{}, {2}, 0, ";R", "+;+R-X-;", "Input/output error"},
      {{}, {0}, 0, "", "-;-R-X-;", "Input/output error"},
      {{}, {}, 1, "", "-;-R-X-;", "timed out after 2009 ms (the port is not taking characters)"},
  };
  for (const auto& c : cases) {
    Link l;
    l.line.timed_out_writes = c.timed_out;
    l.line.failing_writes = c.failing;
    l.line.busy_drains = c.busy_drains;
    ASSERT_TRUE(l.link.open_port(1));
    l.link.send_text(";RX;", l.recorder);
    EXPECT_EQ(l.line.sent, c.sent) << c.told;
    EXPECT_EQ(l.recorder.told, c.told);
    EXPECT_EQ(l.link.failure(), c.failure) << c.told;
    EXPECT_FALSE(l.link.all_sent());
  }
}

// What the link reports of a port that did not carry the text whole is
// told by the failure's kind and the delivery, never by its words: a busy
// port as one held at opening, a text whose arrival cannot be known as one
// that a retry may repeat.
TEST(SerialLink, TheReportFollowsTheFailuresKindAndTheDelivery) {
  const std::string closed(connection_reset_reason);
  const struct {
    const char* what;
    std::string failure;
    FailureKind kind;
    Delivery delivery;
    std::string report;
  } cases[] = {
      {"closed before the server had it", closed, FailureKind::closed, Delivery::cut,
       "cannot send: " + closed},
      {"turned away throughout", busy(), FailureKind::busy, Delivery::cut, busy()},
      {"words like busy, of another kind", busy(), FailureKind::system, Delivery::cut,
       "cannot send: " + busy()},
      {"not known to have arrived", "no close", FailureKind::timed_out, Delivery::unknown,
       "the text may have reached the radio, and a retry may repeat it: no close"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Link l;
    l.line.finish_failure = c.failure;
    l.line.failure_kind = c.kind;
    l.line.finish_delivery = c.delivery;
    ASSERT_TRUE(l.link.open_port(1));
    l.link.send_text(";FA00014111510;", l.recorder);
    EXPECT_EQ(l.link.delivery(), Delivery::whole);
    EXPECT_EQ(l.link.finish(false), c.delivery);
    EXPECT_EQ(l.link.delivery(), c.delivery);
    EXPECT_EQ(l.link.failure(), c.failure);
    EXPECT_EQ(l.link.failure_report(), c.report);
  }
}

// A port that is always ready and takes each character, but whose every
// write takes `write_ms` of the clock: a system slow to let the run write.
class SlowPort final : public CharacterPort {
 public:
  SlowPort(std::string& sent, int write_ms, clock::FakeClock& clock)
      : CharacterPort(LineSettings{}), sent_(sent), write_ms_(write_ms), clock_(clock) {}
  LineStatus read(std::string& /*into*/, std::size_t /*most*/, int /*bound_ms*/) override {
    return LineStatus::timed_out;
  }

 protected:
  LineStatus write_byte(std::uint8_t byte, int /*bound_ms*/) override {
    clock_.now += write_ms_;
    sent_.push_back(static_cast<char>(byte));
    return LineStatus::done;
  }
  bool take_waiting(std::uint8_t& /*byte*/) override { return false; }
  LineStatus wait_ready(int /*bound_ms*/) override { return LineStatus::done; }
  LineStatus drain(int /*bound_ms*/) override { return LineStatus::done; }

 private:
  std::string& sent_;
  int write_ms_;
  clock::FakeClock& clock_;
};

TEST(SerialLink, ACharacterThatWouldLeaveAfterTheDeadlineIsNotWrittenHoweverReadyThePort) {
  struct SlowService final : SerialService {
    explicit SlowService(clock::FakeClock& fake) : SerialService(fake), fake_clock(fake) {}
    std::string default_device(int /*number*/) const override { return "slow"; }
    Result<std::unique_ptr<Port>> open_device(const ResolvedPort& /*port*/) override {
      return std::unique_ptr<Port>(std::make_unique<SlowPort>(sent, 1100, fake_clock));
    }
    std::shared_ptr<Network> network() override { return std::make_shared<NoNetwork>(); }
    clock::FakeClock& fake_clock;
    std::string sent;
  };
  clock::FakeClock fake;
  SlowService service(fake);
  SerialLink link(service);
  Recorder recorder;
  ASSERT_TRUE(link.open_port(1));
  // The deadline is 2009 ms: the third character would start after it.
  link.send_text(";RX;", recorder);
  EXPECT_EQ(service.sent, ";R");
  EXPECT_EQ(recorder.told.substr(recorder.told.size() - 4), "-X-;") << recorder.told;
  EXPECT_EQ(link.failure(),
            "timed out after 2009 ms (the rest of the text would have left after it)");
  EXPECT_FALSE(link.all_sent());
}

TEST(SerialLink, TheDeadlineIsTheTextsLineTimePlusTheMargin) {
  // 39 characters of 10 bits at 4800 baud take 81.25 ms.
  EXPECT_EQ(SerialLink::send_deadline_ms(39, LineSettings{}), 82 + 2000);
  EXPECT_EQ(SerialLink::send_deadline_ms(39, LineSettings{9600, 8, Parity::none, 2}), 45 + 2000);
  EXPECT_EQ(SerialLink::send_deadline_ms(0, LineSettings{}), 2000);
}

TEST(SerialLink, AWholeTextThatDoesNotDrainHasNotGone) {
  Link l;
  ASSERT_TRUE(l.link.open_port(1));
  l.line.busy_drains = 0;
  // Every per-character drain finds the queue empty; the last one does not.
  struct LastDrainStuck final : SendObserver {
    FakeLine& line;
    std::size_t left;
    LastDrainStuck(FakeLine& l, std::size_t n) : line(l), left(n) {}
    void sent(char) override {
      if (--left == 0) line.busy_drains = 1;
    }
    void not_sent(char) override {}
  } observer(l.line, 4);
  l.link.send_text(";RX;", observer);
  EXPECT_EQ(l.line.sent, ";RX;");
  EXPECT_FALSE(l.link.all_sent());
  EXPECT_EQ(l.link.failure(), "the output did not drain within 2009 ms");
}

TEST(SerialLink, ATransmitterThatNeverEmptiesIsATimeOutNotAHang) {
  Link l;
  l.line.busy_drains = 1'000'000;
  ASSERT_TRUE(l.link.open_port(1));
  l.link.send_text("A", l.recorder);
  EXPECT_EQ(l.line.sent, "");
  EXPECT_EQ(l.line.calls, "td");  // the bound is the port's: one wait, no retry
  EXPECT_EQ(l.recorder.told, "-A");
}

TEST(SerialLink, AnUnusablePortIsSaidOnceAndEveryCharacterFails) {
  Link l;
  l.line.problem = "cannot open: No such file or directory";
  EXPECT_EQ(l.link.open_port(2).problem(), "COM2 (fake): " + l.line.problem);
  l.link.send_text(";TX;", l.recorder);
  EXPECT_EQ(l.recorder.told, "-;-T-X-;");
  EXPECT_EQ(l.line.calls, "");
  EXPECT_EQ(l.link.failure(), "");  // the problem was said when opening
  EXPECT_FALSE(l.link.all_sent());
}

TEST(SerialLink, APortLetGoIsHeldAgainOnceBeforeItIsUsed) {
  Link l;
  ASSERT_TRUE(l.link.open_port(1));
  // Held as opened: taking it back does nothing.
  EXPECT_TRUE(l.link.take_back());
  l.link.let_go();
  l.link.let_go();
  EXPECT_TRUE(l.link.take_back());
  EXPECT_TRUE(l.link.take_back());
  EXPECT_EQ(l.line.holds, "gh");
  l.link.send_text(";RX;", l.recorder);
  EXPECT_EQ(l.line.sent, ";RX;");
  EXPECT_EQ(l.line.calls.find('!'), std::string::npos) << "a call while let go: " << l.line.calls;
  EXPECT_TRUE(l.link.all_sent());
}

TEST(SerialLink, APortThatCannotBeHeldAgainIsSaidOnceAndEveryCharacterFails) {
  Link l;
  ASSERT_TRUE(l.link.open_port(2));
  l.link.let_go();
  l.line.take_back_problem = "busy: another program is using the port";
  EXPECT_EQ(l.link.take_back().problem(), "COM2 (fake): " + l.line.take_back_problem);
  EXPECT_FALSE(l.line.open) << "closed, so that its line is left to the run that has it";
  l.link.send_text(";TX;", l.recorder);
  EXPECT_EQ(l.recorder.told, "-;-T-X-;");
  EXPECT_EQ(l.line.calls, "");
  EXPECT_EQ(l.link.failure(), "");
  EXPECT_FALSE(l.link.all_sent());
}

}  // namespace
}  // namespace zorvik::serial
