/*
 * These tests run the serial link and the echo against a fake serial service and a fake terminal,
 * and compare the exact text that reaches each side. A test sets the line's faults or the
 * terminal's stall first, then sends, and the link reports each character's fate to the echo. Text
 * the terminal did not take stays in the echo until `finish` is called.
 */
#include "run/echo.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"
#include "serial/fake_serial_service.h"
#include "serial/serial_link.h"

namespace zorvik::run {
namespace {

// The link and the echo together, as a run uses them.
struct Sending {
  serial::FakeSerialService service;
  console::FakeTerminal terminal;
  // Members are built in the order declared, so the service and the terminal must stand above the
  // link and the echo made from them.
  serial::SerialLink link{service};
  Echo echo{terminal};

  // `finish` is left to the test, so output checked straight after this is what the terminal took
  // during sending.
  void send(std::string_view text) {
    echo.begin();
    link.send_text(text, echo);
  }
};

TEST(Echo, ShowsEveryCharacterWithNothingAfter) {
  Sending s;
  ASSERT_TRUE(s.link.open_port(1));
  s.send(";RX;");
  EXPECT_EQ(s.terminal.output, "Command sent to radio = ;RX;");
}

TEST(Echo, EmptyTextShowsOnlyTheLead) {
  Sending s;
  ASSERT_TRUE(s.link.open_port(1));
  s.send("");
  EXPECT_EQ(s.terminal.output, "Command sent to radio = ");
}

TEST(Echo, AWaitingByteIsTakenOffAndNotShown) {
  Sending s;
  s.service.line.waiting = "?;X";
  ASSERT_TRUE(s.link.open_port(1));
  s.send(";RX;");
  EXPECT_EQ(s.terminal.output, "Command sent to radio = ;RX;");
}

TEST(Echo, ACharacterNotSentIsShownThenReportedOnItsOwnLine) {
  Sending s;
  // Writes count from 0, so 1 is the 'R': only the first ';' goes out, and the characters after
  // the failed one are reported as not sent too.
  s.service.line.timed_out_writes = {1};
  ASSERT_TRUE(s.link.open_port(1));
  s.send(";RX;");
  EXPECT_EQ(s.service.line.sent, ";");
  EXPECT_EQ(s.terminal.output,
            "Command sent to radio = ;RError sending: R\nXError sending: X\n;Error sending: ;\n");
}

TEST(Echo, AStandardOutputThatTakesNothingNeverHoldsUpTheRadio) {
  Sending s;
  s.terminal.stalled = true;
  ASSERT_TRUE(s.link.open_port(1));
  s.send(";RX;");
  EXPECT_EQ(s.service.line.sent, ";RX;");  // all of it went, with no wait
  EXPECT_EQ(s.terminal.output, "");
  s.echo.finish();
  // `finish` drops the waiting text when its write fails, and makes one report for all of it.
  EXPECT_EQ(s.terminal.errors,
            "standard output is not being read; the rest of the echo was dropped\n");
}

TEST(Echo, WhatWaitedIsShownInOrderOnceTheCommandIsComplete) {
  Sending s;
  ASSERT_TRUE(s.link.open_port(1));
  s.echo.begin();
  s.terminal.stalled = true;
  s.echo.sent(';');
  s.terminal.stalled = false;
  // The terminal would take this 'R' now, but written at once it would come out ahead of the ';'.
  s.echo.sent('R');  // queues behind the ';' that waits
  EXPECT_EQ(s.terminal.output, "Command sent to radio = ");
  s.echo.finish();
  EXPECT_EQ(s.terminal.output, "Command sent to radio = ;R");
  EXPECT_EQ(s.terminal.errors, "");
}

TEST(Echo, AnUnusablePortFailsEveryCharacter) {
  Sending s;
  s.service.line.problem = "cannot open: No such file or directory";
  EXPECT_FALSE(s.link.open_port(2));
  // Sending goes ahead on the port that did not open, and each of the four characters gets its own
  // error line.
  s.send(";TX;");
  EXPECT_EQ(s.terminal.output,
            "Command sent to radio = ;Error sending: ;\nTError sending: T\nXError sending: X\n"
            ";Error sending: ;\n");
}

}  // namespace
}  // namespace zorvik::run
