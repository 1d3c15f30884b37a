#include "serial/rigctld_protocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zorvik::serial {
namespace {

using Wants = RigctldWants;
using State = RigctldReplyReader::State;

// The escapes of `text`'s bytes, as rigctld reads them: "\0xHH" each,
// then "\;".
std::string escapes(std::string_view text) {
  std::string word;
  char hex[8];
  for (const char c : text) {
    std::snprintf(hex, sizeof hex, "\\0x%02X", static_cast<unsigned char>(c));
    word += hex;
  }
  return word + "\\;";
}

TEST(RigctldProtocol, EveryTextGoesAsOneRequestWithItsBytesAsTheyAre) {
  const std::string memory_write = ";FN0;MW0 090001411151010    ;FN2;MC009;";
  const struct {
    std::string text;
    Wants wants;
    std::string line;  // "" = refused
  } cases[] = {
      // A setting reads nothing back, so it never waits rigctld's read
      // timeout; a query reads the answer up to its ';'.
      {";FA00014111510;", Wants::nothing, "+W ;FA00014111510; 0\n"},
      {"IF;", Wants::answer, "+W IF; ;\n"},
      {"FA", Wants::nothing, "+W FA 0\n"},
      // Bytes that cannot stand in one word, or a '?' first (rigctld then
      // reads no count), go as escapes, each byte as it is.
      {memory_write, Wants::nothing, "+W " + escapes(memory_write) + " 0\n"},
      {" RX;", Wants::nothing, "+W \\0x20\\0x52\\0x58\\0x3B\\; 0\n"},
      {"?;", Wants::answer, "+W \\0x3F\\0x3B\\; ;\n"},
      {"A?;", Wants::answer, "+W A?; ;\n"},
      {"F\\0x41;", Wants::nothing, "+W " + escapes("F\\0x41;") + " 0\n"},
      {std::string("FA\0;\r\n\x7f\xff", 8), Wants::nothing,
       "+W \\0x46\\0x41\\0x00\\0x3B\\0x0D\\0x0A\\0x7F\\0xFF\\; 0\n"},
      // As long as rigctld takes a word, and no longer.
      {std::string(rigctld_most_word, 'A'), Wants::nothing,
       "+W " + std::string(rigctld_most_word, 'A') + " 0\n"},
      {std::string(rigctld_most_word + 1, 'A'), Wants::nothing, ""},
      {std::string(rigctld_most_escaped, ' '), Wants::nothing,
       "+W " + escapes(std::string(rigctld_most_escaped, ' ')) + " 0\n"},
      {std::string(rigctld_most_escaped + 1, ' '), Wants::nothing, ""},
      {"", Wants::nothing, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<RigctldRequest> request = rigctld_request(c.text, c.wants);
    if (c.line.empty()) {
      EXPECT_FALSE(request);
      EXPECT_NE(request.problem(), "");
      continue;
    }
    ASSERT_TRUE(request) << request.problem();
    EXPECT_EQ(request->line, c.line);
    EXPECT_LE(request->line.size(), 3 + rigctld_most_word + 3);
    // What rigctld repeats: the request's words.
    EXPECT_EQ("+W " + request->echo + "\n", request->line);
  }
}

// The bytes rigctld 4.5.4 sends the radio for an escaped `word`, read as
// its send_cmd reads one (tests/rigctl_parse.c): a number (strtol, base 0)
// after each one character, until one is not a number. The word is copied
// into a buffer that holds more after its end, as rigctld's does.
std::string as_rigctld_reads(const std::string& word) {
  std::string buffer = word + '\0' + "0x41 garbage from before";
  std::string sent;
  const char* p = buffer.c_str();
  const char* pp = nullptr;
  while (p != pp) {
    pp = p + 1;
    char* end = nullptr;
    const long value = std::strtol(p + 1, &end, 0);
    p = end;
    if (p != pp) sent += static_cast<char>(value);
  }
  return sent;
}

TEST(RigctldProtocol, EscapedEveryByteIsTheRadiosAsItWasAndNothingAfterIt) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (std::size_t at = 0; at < every.size(); at += rigctld_most_escaped) {
    const std::string text = every.substr(at, rigctld_most_escaped);
    SCOPED_TRACE(at);
    const Result<RigctldRequest> request = rigctld_request(text, Wants::nothing);
    ASSERT_TRUE(request) << request.problem();
    const std::string word = request->echo.substr(0, request->echo.find(' '));
    EXPECT_EQ(as_rigctld_reads(word), text);
  }
}

TEST(RigctldProtocol, ARepliesCodeAndAnswerAreReadOnlyFromItsWholeStrictForm) {
  const RigctldRequest setting = *rigctld_request(";FA00014111510;", Wants::nothing);
  const RigctldRequest query = *rigctld_request("FA;", Wants::answer);
  const struct {
    const RigctldRequest* request;
    std::string bytes;
    State state;
    int code;
    std::string answer;
  } cases[] = {
      // Hamlib 4.5.4's rigctld, measured: a setting, a query, a query the
      // radio did not answer (its read timed out), rigctld with -o, one
      // that wants a password.
      {&setting, "send_cmd_rx: ;FA00014111510; 0\nReply: \nRPRT 0\n", State::done, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nReply: FA00014111510;\nRPRT 0\n", State::done, 0,
       "FA00014111510;"},
      {&query, "send_cmd_rx: FA; ;\nReply: RPRT 0\n", State::done, 0, ""},
      {&setting, "send_cmd_rx: currVFO ;FA00014111510; 0\nReply: \nRPRT 0\n", State::done, 0, ""},
      {&setting, "send_cmd_rx: ;FA00014111510; 0\nRPRT -19\n", State::done, -19, ""},
      {&query, "send_cmd_rx: FA; ;\nReply: ?;\nRPRT -9\n", State::done, -9, "?;"},
      {&query, "send_cmd_rx: FA; ;\nReply: FA\n0;\nRPRT 0\n", State::done, 0, "FA\n0;"},
      {&setting, "send_cmd_rx: ;FA00014111510; 0\nRPRT -1234\n", State::done, -1234, ""},
      // Not whole yet.
      {&query, "", State::reading, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nReply: FA000", State::reading, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nReply: RPRT 0", State::reading, 0, ""},
      // Not a reply to this request: an RPRT with no echo (a server that
      // answers before it has read anything), another request's echo.
      {&setting, "RPRT 0\n", State::broken, 0, ""},
      {&setting, "RPRT 0\nsend_cmd_rx: ;FA00014111510; 0\nRPRT -9\n", State::broken, 0, ""},
      {&setting, "send_cmd_rx: ;FA00014111520; 0\nReply: \nRPRT 0\n", State::broken, 0, ""},
      {&setting, "send_cmd_rx:  ;FA00014111510; 0\nReply: \nRPRT 0\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nFA00014111510;\nRPRT 0\n", State::broken, 0, ""},
      // Any other RPRT.
      {&query, "send_cmd_rx: FA; ;\nRPRT x\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT \n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT 1\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT 2147483648\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT 0junk\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT 0.5\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT -1.5\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT -12345\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT -99999999999999999999\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT -\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT -0\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT 00\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nRPRT 0\r\n", State::broken, 0, ""},
      {&query, "send_cmd_rx: FA; ;\nReply: RPRT -5 \n", State::broken, 0, ""},
      // Anything after the RPRT.
      {&query, "send_cmd_rx: FA; ;\nReply: RPRT 0\nR", State::broken, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Whole, and a byte at a time: the same.
    RigctldReplyReader whole(*c.request);
    RigctldReplyReader bytewise(*c.request);
    EXPECT_EQ(whole.take(c.bytes), c.state) << whole.problem();
    for (const char b : c.bytes) bytewise.take(std::string_view(&b, 1));
    EXPECT_EQ(bytewise.state(), c.state) << bytewise.problem();
    for (const RigctldReplyReader* reader : {&whole, &bytewise}) {
      if (c.state == State::done) {
        EXPECT_EQ(reader->code(), c.code);
        EXPECT_EQ(reader->answer(), c.answer);
      }
      EXPECT_EQ(reader->problem().empty(), c.state != State::broken) << reader->problem();
    }
  }
}

TEST(RigctldProtocol, AReplyPastTheCapIsAnErrorTheMomentItIs) {
  const RigctldRequest query = *rigctld_request("FA;", Wants::answer);
  const std::string reply = "send_cmd_rx: FA; ;\nReply: FA00014111510;\nRPRT 0\n";
  // Exactly the cap: read. One byte less room: an error once the cap's
  // worth has come, before the rest.
  RigctldReplyReader fits(query, reply.size());
  EXPECT_EQ(fits.take(reply), State::done);
  RigctldReplyReader over(query, reply.size() - 1);
  EXPECT_EQ(over.take(reply.substr(0, reply.size() - 2)), State::reading);
  EXPECT_EQ(over.take(reply.substr(reply.size() - 2, 1)), State::broken);
  EXPECT_NE(over.problem(), "");
  // A flood with no line break, and one of lines, at the real cap.
  for (const char filler : {'x', '\n'}) {
    SCOPED_TRACE(static_cast<int>(filler));
    RigctldReplyReader flooded(query);
    const std::string piece(4096, filler);
    std::size_t given = 0;
    flooded.take("send_cmd_rx: FA; ;\nReply: ");
    while (flooded.state() == State::reading && given < 2 * most_received_bytes) {
      flooded.take(piece);
      given += piece.size();
    }
    EXPECT_EQ(flooded.state(), State::broken);
    EXPECT_LE(given, most_received_bytes);
  }
}

TEST(RigctldProtocol, EachErrorHasItsMeaning) {
  EXPECT_EQ(rigctld_error_meaning(-5), "the radio did not answer rigctld in time");
  EXPECT_EQ(rigctld_error_meaning(-9), "the radio rejected the command");
  EXPECT_EQ(rigctld_error_meaning(-19), "a security error: rigctld wants a password");
  EXPECT_EQ(rigctld_error_meaning(-20), "the radio is not switched on");
  EXPECT_EQ(rigctld_error_meaning(-99), "an error Hamlib knows by that number");
}

}  // namespace
}  // namespace zorvik::serial
