/*
 * Checks the telnet client against byte sequences written out as numbers: what it sends for data,
 * line settings and its opening offers, and what it makes of a server's bytes. Most tests are
 * tables whose rows give the input and the exact bytes, states or message expected. A new session
 * is made for each run of a row, so no negotiation or half-read command carries over. Tests that
 * depend on our offers call `start` first, since it decides whether a server's DO or WILL is an
 * answer or a new request.
 */
#include "serial/telnet.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvik::serial::telnet {
namespace {

// Bytes written as numbers, for the telnet commands' sake.
std::string bytes(std::initializer_list<int> values) {
  // Appends byte by byte, so zeros are kept; a string made from a char literal would end at the
  // first of them.
  std::string text;
  for (const int v : values) text += static_cast<char>(v);
  return text;
}

// What ser2net 4.3.11 sends a new client on a telnet(rfc2217) accepter:
// WILL SGA, DO SGA, WILL ECHO, DONT ECHO, DO BINARY, WILL BINARY, DO
// COM-PORT-OPTION.
const std::string ser2net_greeting = bytes(
    {255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255, 251, 0, 255, 253, 44});

// Its answers to the settings for 4800 8N1 without flow control, after a
// modem-state notice.
const std::string ser2net_acknowledgements =
    bytes({255, 250, 44,  107, 0,   255, 240, 255, 250, 44,  101, 0,   0,   0x12, 0xC0,
           255, 240, 255, 250, 44,  102, 8,   255, 240, 255, 250, 44,  103, 1,    255,
           240, 255, 250, 44,  104, 1,   255, 240, 255, 250, 44,  105, 1,   255,  240});

// Strings are compared by their full length, so the NUL after a CR counts. The same CR in binary
// mode is left as it is.
TEST(Telnet, DataIsEscapedForTheStream) {
  const struct {
    std::string in;
    bool binary_mode;
    std::string out;
  } cases[] = {
      {";FA00014111510;", true, ";FA00014111510;"},
      {bytes({255}), true, bytes({255, 255})},
      {bytes({'a', 255, 255, 'b'}), true, bytes({'a', 255, 255, 255, 255, 'b'})},
      {"\r\n", true, "\r\n"},
      {"a\rb", false, bytes({'a', '\r', 0, 'b'})},
      {"", true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(escape_data(c.in, c.binary_mode), c.out);
}

// The speed command is ten bytes long and the others seven, unless a value has to be escaped.
// 65535 is 0, 0, 255, 255, so its two last bytes go out as four. The settings give no handshake or
// modem lines, hence a flow control of 1 at the end and nothing for DTR or RTS.
TEST(Telnet, TheLineIsSetUpInTheAdvisedOrderWithNoFlowControl) {
  const struct {
    LineSettings line;
    std::string commands;
  } cases[] = {
      {{4800, 8, Parity::none, 1},
       bytes({255, 250, 44,  1,   0,   0,   0x12, 0xC0, 255, 240, 255, 250, 44,
              2,   8,   255, 240, 255, 250, 44,   3,    1,   255, 240, 255, 250,
              44,  4,   1,   255, 240, 255, 250,  44,   5,   1,   255, 240})},
      {{9600, 7, Parity::even, 2},
       bytes({255, 250, 44,  1,   0,   0,   0x25, 0x80, 255, 240, 255, 250, 44,
              2,   7,   255, 240, 255, 250, 44,   3,    3,   255, 240, 255, 250,
              44,  4,   2,   255, 240, 255, 250,  44,   5,   1,   255, 240})},
      // A 0xFF in a value is doubled like one in data.
      {{65535, 5, Parity::odd, 1},
       bytes({255, 250, 44, 1,   0,   0,   255, 255, 255, 255, 255, 240, 255, 250,
              44,  2,   5,  255, 240, 255, 250, 44,  3,   2,   255, 240, 255, 250,
              44,  4,   1,  255, 240, 255, 250, 44,  5,   1,   255, 240})},
  };
  for (const auto& c : cases) EXPECT_EQ(line_setup(c.line), c.commands) << describe(c.line);
}

// The greeting meets options that `start` has left at `want_yes`, so the WILL and DO for BINARY
// and SUPPRESS-GO-AHEAD, and the DO for COM-PORT-OPTION, only complete them. DONT ECHO finds our
// side already at `no` and gets no answer either, which leaves WILL ECHO as the one thing to
// refuse.
TEST(Telnet, AgainstSer2netsGreetingTheRightOptionsAreAgreedAndEchoRefused) {
  // Fed whole and fed a byte at a time, the session must do the same.
  for (const bool byte_at_a_time : {false, true}) {
    SCOPED_TRACE(byte_at_a_time ? "a byte at a time" : "whole");
    Session session;
    EXPECT_EQ(session.start(true),
              bytes({255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3, 255, 251, 44}));
    std::string data, reply;
    // Radio data stands between the two runs of commands, to show that it comes through whole with
    // nothing of its neighbours.
    const std::string from_server = ser2net_greeting + "ID004;" + ser2net_acknowledgements;
    if (byte_at_a_time) {
      // Each call holds one byte, so a command is always split and the parser must remember where
      // it was.
      for (const char c : from_server) session.receive(std::string(1, c), data, reply);
    } else {
      session.receive(from_server, data, reply);
    }
    EXPECT_EQ(data, "ID004;");
    // Only the offer of ECHO needs an answer; the rest answer our own offers.
    EXPECT_EQ(reply, bytes({255, 254, 1}));
    using S = Session::State;
    EXPECT_EQ(session.ours(binary), S::yes);
    EXPECT_EQ(session.theirs(binary), S::yes);
    EXPECT_EQ(session.ours(suppress_go_ahead), S::yes);
    EXPECT_EQ(session.theirs(suppress_go_ahead), S::yes);
    EXPECT_EQ(session.ours(com_port_option), S::yes);
    EXPECT_EQ(session.theirs(echo), S::no);
    EXPECT_TRUE(session.sending_binary());
    const LineReport& report = session.line_report();
    // An assertion that stops the test, because the speed is dereferenced next and must be there.
    ASSERT_TRUE(report.complete());
    EXPECT_EQ(*report.speed, 4800u);
    EXPECT_TRUE(report_mismatch(report, {4800, 8, Parity::none, 1}));
  }
}

// BINARY and SUPPRESS-GO-AHEAD begin at `want_yes` on both sides, and COM-PORT-OPTION on ours when
// it is offered. So the first DO BINARY moves our side to `yes` in silence and the second changes
// nothing. WILL then WONT BINARY takes the server's side from `want_yes` to `yes` to `no`, and
// only the last step is answered, with DONT.
TEST(Telnet, NegotiationAnswersEachRequestOnceAndRefusesWhatItDoesNotDo) {
  using S = Session::State;
  const struct {
    const char* what;
    bool com_port;
    std::string from_server;
    std::string reply;
    std::uint8_t option;
    S ours;
    S theirs;
  } cases[] = {
      {"DO an unknown option", true, bytes({255, 253, 24}), bytes({255, 252, 24}), 24, S::no,
       S::no},
      {"WILL an unknown option", true, bytes({255, 251, 31}), bytes({255, 254, 31}), 31, S::no,
       S::no},
      {"WILL ECHO", true, bytes({255, 251, 1}), bytes({255, 254, 1}), echo, S::no, S::no},
      {"DO ECHO", true, bytes({255, 253, 1}), bytes({255, 252, 1}), echo, S::no, S::no},
      {"an offer refused is refused again when made again", true, bytes({255, 251, 1, 255, 251, 1}),
       bytes({255, 254, 1, 255, 254, 1}), echo, S::no, S::no},
      {"WILL COM-PORT-OPTION from the server side", true, bytes({255, 251, 44}),
       bytes({255, 254, 44}), com_port_option, S::want_yes, S::no},
      {"DONT COM-PORT-OPTION: the server refuses it", true, bytes({255, 254, 44}), "",
       com_port_option, S::no, S::no},
      {"DO COM-PORT-OPTION when not offered", false, bytes({255, 253, 44}), bytes({255, 252, 44}),
       com_port_option, S::no, S::no},
      {"DO BINARY twice: the second is not answered", true, bytes({255, 253, 0, 255, 253, 0}), "",
       binary, S::yes, S::want_yes},
      {"BINARY agreed, then WONT BINARY", true, bytes({255, 251, 0, 255, 252, 0}),
       bytes({255, 254, 0}), binary, S::want_yes, S::no},
      {"WONT BINARY before we had it: refused, no answer", true, bytes({255, 252, 0}), "", binary,
       S::want_yes, S::no},
      {"DONT SGA after DO SGA", true, bytes({255, 253, 3, 255, 254, 3}), bytes({255, 252, 3}),
       suppress_go_ahead, S::no, S::want_yes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session session;
    // The offers themselves are not looked at here; the call is needed for the states it sets.
    session.start(c.com_port);
    std::string data, reply;
    session.receive(c.from_server, data, reply);
    EXPECT_EQ(data, "");
    EXPECT_EQ(reply, c.reply);
    // Both sides are checked, so that a request about one side is seen not to touch the other:
    // after DO BINARY the server's side is still `want_yes`.
    EXPECT_EQ(session.ours(c.option), c.ours);
    EXPECT_EQ(session.theirs(c.option), c.theirs);
  }
}

// `start` is not called, so BINARY is off on the server's side and the NUL after a CR is dropped,
// while the LF after a CR stays. In the row ended by another command, 255 255 is an escaped byte,
// and 255 241 then closes the subnegotiation and is itself dropped as a command. The long row goes
// past the 256 bytes that are kept, and "ok" must still come through.
TEST(Telnet, CommandsAreStrippedFromTheRadiosBytes) {
  const struct {
    const char* what;
    std::string from_server;
    std::string data;
  } cases[] = {
      {"plain data", "FA00014111510;", "FA00014111510;"},
      {"an escaped 0xFF", bytes({'a', 255, 255, 'b'}), bytes({'a', 255, 'b'})},
      {"NOP, GA and AYT between data", bytes({'a', 255, 241, 'b', 255, 249, 255, 246, 'c'}), "abc"},
      {"a subnegotiation between data", bytes({'a', 255, 250, 44, 107, 48, 255, 240, 'b'}), "ab"},
      {"an escaped 0xFF inside a subnegotiation",
       bytes({'a', 255, 250, 44, 106, 255, 255, 255, 240, 'b'}), "ab"},
      {"a subnegotiation ended by another command",
       bytes({'a', 255, 250, 44, 107, 0, 255, 255, 255, 241, 'b'}), "ab"},
      {"a long subnegotiation",
       bytes({255, 250, 44, 100}) + std::string(1000, 'x') + bytes({255, 240}) + "ok", "ok"},
      {"CR NUL outside binary is CR", bytes({'a', '\r', 0, 'b', '\r', '\n'}), "a\rb\r\n"},
      {"CR then a command", bytes({'\r', 255, 241, 'x'}), "\rx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole, by single bytes and by threes, so that the cuts fall at different places inside the
    // commands.
    for (const std::size_t piece : {c.from_server.size(), std::size_t{1}, std::size_t{3}}) {
      Session session;
      std::string data, reply;
      for (std::size_t at = 0; at < c.from_server.size(); at += piece) {
        // `substr` stops at the end of the text, so the last piece may be shorter.
        session.receive(c.from_server.substr(at, piece), data, reply);
      }
      EXPECT_EQ(data, c.data) << "in pieces of " << piece;
      // None of the rows holds a negotiation, so nothing may be sent back.
      EXPECT_EQ(reply, "");
    }
  }
}

// A later acknowledgement replaces an earlier one: after `good`, a data size of 7 is what gets
// reported. The last row has a speed alone, so the report is incomplete, yet the wrong speed is
// still named, because each value that is there gets compared.
TEST(Telnet, AcknowledgementsAreReadAndCheckedAgainstTheLineAskedFor) {
  const LineSettings asked{4800, 8, Parity::none, 1};
  const auto ack = [](int command, std::initializer_list<int> value) {
    std::string text = bytes({255, 250, 44, command});
    for (const int v : value) {
      text += static_cast<char>(v);
      // The server has to double a 255 too; 65535 is sent with four of them and must be read back
      // as two.
      if (v == 255) text += static_cast<char>(v);
    }
    return text + bytes({255, 240});
  };
  // The speed's acknowledgement comes first and is ten bytes long: four to open, four of value,
  // two to close. `good.substr(10)` is therefore the rest without the speed, to which a row can
  // add another one.
  const std::string good =
      ack(101, {0, 0, 0x12, 0xC0}) + ack(102, {8}) + ack(103, {1}) + ack(104, {1}) + ack(105, {1});
  const struct {
    std::string from_server;
    bool complete;
    std::string mismatch;
  } cases[] = {
      {good, true, ""},
      {ack(101, {0, 0, 0x12, 0xC0}) + ack(102, {8}), false, ""},
      {ack(101, {0, 0, 0x25, 0x80}) + good.substr(10), true, "the server set 9600 baud, not 4800"},
      {good + ack(102, {7}), true, "the server set 7 data bits, not 8"},
      {good + ack(103, {3}), true, "the server set even parity, not no parity"},
      {good + ack(104, {2}), true, "the server set stop size 2, not 1"},
      {good + ack(105, {3}), true, "the server set flow control 3, not none"},
      {ack(101, {0, 0, 255, 255}), false, "the server set 65535 baud, not 4800"},
  };
  for (const auto& c : cases) {
    Session session;
    session.start(true);
    std::string data, reply;
    session.receive(c.from_server, data, reply);
    EXPECT_EQ(data, "");
    EXPECT_EQ(session.line_report().complete(), c.complete);
    // An empty problem stands for no mismatch, so rows that match and rows that fail share one
    // check.
    EXPECT_EQ(report_mismatch(session.line_report(), asked).problem(), c.mismatch);
  }
}

// The framing is the same throughout, and the rows vary what follows it. A missing answer for DTR
// or RTS neither holds up `acknowledged` nor counts as a mismatch, but a wrong one does count: 12
// where RTS was to be on, or 8 where DTR was to be off.
TEST(Telnet, HandshakeAndModemLinesGoThroughSetControlAndAreAcknowledged) {
  const auto control = [](int value) { return bytes({255, 250, 44, 5, value, 255, 240}); };
  const auto ack = [](int value) { return bytes({255, 250, 44, 105, value, 255, 240}); };
  // Ten bytes for the speed and seven each for data size, parity and stop size make 31; this cuts
  // off the flow control command that comes after them.
  const std::string framing = line_setup({4800, 8, Parity::none, 1}).substr(0, 31);
  // Flow control is left out on purpose of the row: without its own 105 answer the report lacks
  // one value, and `acknowledged` is false.
  const std::string frame_acks =
      bytes({255, 250, 44,  101, 0,   0, 0x12, 0xC0, 255, 240, 255, 250, 44, 102, 8,  255,
             240, 255, 250, 44,  103, 1, 255,  240,  255, 250, 44,  104, 1,  255, 240});
  using M = ModemLine;
  const struct {
    LineSettings line;
    std::string commands;  // after the framing
    std::string acks;      // the server's, after the framing's
    bool acknowledged;
    std::string mismatch;
  } cases[] = {
      {{4800, 8, Parity::none, 1, true, M::keep, M::keep}, control(3), ack(3), true, ""},
      {{4800, 8, Parity::none, 1, true, M::keep, M::keep},
       control(3),
       ack(1),
       true,
       "the server set flow control 1, not hardware (rtscts)"},
      {{4800, 8, Parity::none, 1, false, M::off, M::off},
       control(1) + control(9) + control(12),
       ack(1) + ack(9) + ack(12),
       true,
       ""},
      {{4800, 8, Parity::none, 1, false, M::off, M::off},
       control(1) + control(9) + control(12),
       ack(1) + ack(9),
       true,
       ""},
      {{4800, 8, Parity::none, 1, false, M::off, M::keep},
       control(1) + control(9),
       ack(1),
       true,
       ""},
      {{4800, 8, Parity::none, 1, true, M::keep, M::keep}, control(3), "", false, ""},
      {{4800, 8, Parity::none, 1, false, M::on, M::on},
       control(1) + control(8) + control(11),
       ack(1) + ack(8) + ack(12),
       true,
       "the server did not set RTS on"},
      {{4800, 8, Parity::none, 1, true, M::off, M::keep},
       control(3) + control(9),
       ack(3) + ack(8),
       true,
       "the server did not set DTR off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe_with_options(c.line));
    EXPECT_EQ(line_setup(c.line), framing + c.commands);
    Session session;
    session.start(true);
    std::string data, reply;
    session.receive(frame_acks + c.acks, data, reply);
    EXPECT_EQ(acknowledged(session.line_report(), c.line), c.acknowledged);
    // The row with no answer after the framing expects no mismatch although it is not
    // acknowledged, since a missing value is not compared.
    EXPECT_EQ(report_mismatch(session.line_report(), c.line).problem(), c.mismatch);
  }
}

// A command is found behind data as well as at the start. A lone 255 has nothing after it to make
// it a command, and 241 lies below the range looked for, although `receive` would take that pair
// out of the data.
TEST(Telnet, ATelnetCommandIsKnownAmongTheBytes) {
  EXPECT_TRUE(has_command(bytes({255, 251, 3})));
  EXPECT_TRUE(has_command("ID004;" + bytes({255, 253, 44})));
  EXPECT_TRUE(has_command(bytes({255, 250, 44, 105, 1, 255, 240})));
  EXPECT_FALSE(has_command(""));
  EXPECT_FALSE(has_command("ID004;"));
  EXPECT_FALSE(has_command(bytes({255})));
  EXPECT_FALSE(has_command(bytes({255, 241})));
}

}  // namespace
}  // namespace zorvik::serial::telnet
