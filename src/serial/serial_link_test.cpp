#include "serial/serial_link.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"
#include "serial/fake_serial_service.h"

namespace zorvik::serial {
namespace {

struct Link {
  FakeSerialService service;
  console::FakeTerminal terminal;
  SerialLink link{service, terminal};
};

TEST(SerialLink, OpensThePortAt4800EightNoneOne) {
  Link l;
  l.link.open_port(3);
  EXPECT_EQ(l.service.initialised_port, 3);
  EXPECT_EQ(l.service.initialised_setup, 0xC3);
  EXPECT_EQ(l.terminal.errors, "");
}

TEST(SerialLink, SendsAndEchoesEveryCharacterWithNothingAfter) {
  Link l;
  l.link.open_port(1);
  l.link.send_text(";RX;");
  EXPECT_EQ(l.service.sent, ";RX;");
  EXPECT_EQ(l.terminal.output, "Command sent to radio = ;RX;");
  EXPECT_TRUE(l.link.all_sent());
}

TEST(SerialLink, EmptyTextPrintsOnlyTheLead) {
  Link l;
  l.link.open_port(1);
  l.link.send_text("");
  EXPECT_EQ(l.terminal.output, "Command sent to radio = ");
}

TEST(SerialLink, TakesOneWaitingCharacterOffBeforeEachSendAndShowsNone) {
  Link l;
  l.service.waiting = "?;X";
  l.link.open_port(1);
  l.link.send_text(";RX;");
  EXPECT_EQ(l.service.sent, ";RX;");
  EXPECT_EQ(l.terminal.output, "Command sent to radio = ;RX;");
  EXPECT_EQ(l.service.waiting, "");  // one per character: three of four drained it
}

TEST(SerialLink, DrainsAtMostOneCharacterPerSend) {
  Link l;
  l.service.waiting = "abc";
  l.link.open_port(1);
  l.link.send_char('x');
  EXPECT_EQ(l.service.waiting, "bc");
}

TEST(SerialLink, ATimedOutCharacterIsReportedAndTheRestStillGo) {
  Link l;
  l.service.failing_sends = {1};
  l.link.open_port(1);
  l.link.send_text(";RX;");
  EXPECT_EQ(l.service.sent, ";X;");
  EXPECT_EQ(l.terminal.output, "Command sent to radio = ;RError sending: R\nX;");
  EXPECT_TRUE(l.link.last_status().has(LineStatus::transmitter_empty));
  EXPECT_FALSE(l.link.all_sent());
}

TEST(SerialLink, WaitsForTheTransmitterBeforeSending) {
  Link l;
  l.service.busy_polls = 5;
  l.link.open_port(1);
  l.link.send_char(';');
  EXPECT_EQ(l.service.sent, ";");
  // Five busy answers (the drain check gets the first), then an empty one.
  EXPECT_EQ(l.service.status_calls, 6);
}

TEST(SerialLink, ATransmitterThatNeverEmptiesIsATimeOutNotAHang) {
  Link l;
  l.service.busy_polls = 1'000'000;
  l.link.open_port(1);
  l.link.send_char('A');
  EXPECT_EQ(l.service.sent, "");
  EXPECT_EQ(l.terminal.output, "AError sending: A\n");
  EXPECT_TRUE(l.link.last_status().has(LineStatus::time_out));
  EXPECT_LE(l.service.status_calls, SerialLink::transmitter_polls + 1);
}

TEST(SerialLink, AnUnusablePortIsReportedOnceAndEveryCharacterFails) {
  Link l;
  l.service.problem = "COM2 (/dev/nowhere): cannot open: No such file or directory";
  l.link.open_port(2);
  l.link.send_text(";TX;");
  EXPECT_EQ(l.terminal.errors, "COM2 (/dev/nowhere): cannot open: No such file or directory\n");
  EXPECT_EQ(l.terminal.output,
            "Command sent to radio = ;Error sending: ;\nTError sending: T\nXError sending: X\n"
            ";Error sending: ;\n");
  EXPECT_FALSE(l.link.all_sent());
}

}  // namespace
}  // namespace zorvik::serial
