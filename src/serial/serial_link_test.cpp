#include "serial/serial_link.h"

#include <gtest/gtest.h>

#include "serial/fake_serial_service.h"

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
  EXPECT_EQ(l.link.open_port(3), "");
  EXPECT_EQ(l.line.opened_number, 3);
  EXPECT_EQ(l.line.opened_line, (LineSettings{4800, 8, Parity::none, 1}));
  EXPECT_TRUE(l.line.open);
  l.link.close();
  EXPECT_FALSE(l.line.open);
}

TEST(SerialLink, SendsEveryCharacterInOrderAndDrainsAtTheEnd) {
  Link l;
  l.link.open_port(1);
  l.link.send_text(";RX;", l.recorder);
  EXPECT_EQ(l.line.sent, ";RX;");
  EXPECT_EQ(l.recorder.told, "+;+R+X+;");
  // Each character: take a waiting byte, wait for the transmitter, write;
  // then one drain for the last character.
  EXPECT_EQ(l.line.calls, "tdwtdwtdwtdwd");
  EXPECT_TRUE(l.link.all_sent());
}

TEST(SerialLink, EmptyTextSendsNothing) {
  Link l;
  l.link.open_port(1);
  l.link.send_text("", l.recorder);
  EXPECT_EQ(l.recorder.told, "");
  EXPECT_EQ(l.line.sent, "");
}

TEST(SerialLink, TakesOneWaitingByteOffBeforeEachCharacter) {
  Link l;
  l.line.waiting = "?;X";
  l.link.open_port(1);
  l.link.send_text(";RX;", l.recorder);
  EXPECT_EQ(l.line.sent, ";RX;");
  EXPECT_EQ(l.line.waiting, "");  // one per character: three of four drained it
}

TEST(SerialLink, DrainsAtMostOneBytePerCharacter) {
  Link l;
  l.line.waiting = "abc";
  l.link.open_port(1);
  l.link.send_char('x', l.recorder);
  EXPECT_EQ(l.line.waiting, "bc");
}

TEST(SerialLink, AFailedOrTimedOutCharacterIsToldAndTheRestStillGo) {
  Link l;
  l.line.timed_out_writes = {1};
  l.line.failing_writes = {2};
  l.link.open_port(1);
  l.link.send_text(";RX;", l.recorder);
  EXPECT_EQ(l.line.sent, ";;");
  EXPECT_EQ(l.recorder.told, "+;-R-X+;");
  EXPECT_EQ(l.link.last_status(), LineStatus::done);
  EXPECT_EQ(l.link.port_error(), "Input/output error");
  EXPECT_FALSE(l.link.all_sent());
}

TEST(SerialLink, ATransmitterThatNeverEmptiesIsATimeOutNotAHang) {
  Link l;
  l.line.busy_drains = 1'000'000;
  l.link.open_port(1);
  l.link.send_char('A', l.recorder);
  EXPECT_EQ(l.line.sent, "");
  EXPECT_EQ(l.line.calls, "td");  // the bound is the port's: one wait, no retry
  EXPECT_EQ(l.recorder.told, "-A");
  EXPECT_EQ(l.link.last_status(), LineStatus::timed_out);
}

TEST(SerialLink, AnUnusablePortIsSaidOnceAndEveryCharacterFails) {
  Link l;
  l.line.problem = "COM2 (/dev/nowhere): cannot open: No such file or directory";
  EXPECT_EQ(l.link.open_port(2), l.line.problem);
  l.link.send_text(";TX;", l.recorder);
  EXPECT_EQ(l.recorder.told, "-;-T-X-;");
  EXPECT_EQ(l.line.calls, "");
  EXPECT_FALSE(l.link.all_sent());
}

}  // namespace
}  // namespace zorvik::serial
