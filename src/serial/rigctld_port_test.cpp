/*
 * Checks the text side of the rigctld port without any connection: how a radio text becomes a
 * request line, how a reply is read off the front of received bytes, and how an error code is put
 * in words. All three are free functions, so tables of input and expected output are enough.
 * Gathering, draining and counting owed replies are not exercised here.
 */
#include "serial/rigctld_port.h"

#include <gtest/gtest.h>

namespace zorvik::serial {
namespace {

TEST(RigctldPort, ATextGoesAsOneRequestWithItsBlanksOrNotAtAll) {
  const struct {
    std::string text;
    std::string request;  // "" = refused
  } cases[] = {
      // One word: the radio's answer, up to its ';', comes back.
      {";FA00014111510;", "+W ;FA00014111510; ;\n"},
      {"IF;", "+W IF; ;\n"},
      // Blanks pass only as the rest of a line.
      {";FN0;MW0 090001411151010    ;FN2;MC009;", "+w ;FN0;MW0 090001411151010    ;FN2;MC009;\n"},
      {"", ""},
      {"FA;\n", ""},
      {"FA;\rRX;", ""},
      {"F\\0x41;", ""},
      {std::string("FA\0;", 4), ""},
      {"\x7f;", ""},
      {" RX;", ""},
      {"RX; ", ""},
      {std::string(rigctld_most_text + 1, 'A'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string problem;
    const auto request = rigctld_request(c.text, problem);
    // An empty text is accepted and gives an empty request, so an empty expectation means refusal
    // only when the text itself has characters.
    if (c.request.empty() && !c.text.empty()) {
      EXPECT_FALSE(request.has_value());
      EXPECT_NE(problem, "");
    } else {
      ASSERT_TRUE(request.has_value());
      EXPECT_EQ(*request, c.request);
    }
  }
}

TEST(RigctldPort, RepliesAreReadWithTheirCodeAndTheRadiosAnswer) {
  const struct {
    std::string bytes;
    // With "send_cmd" left over, rest is 8 and the reply's length must stop just after the newline
    // of its RPRT line, so that the next reply starts intact.
    std::size_t rest;  // what follows the reply; npos: no whole reply yet
    int code;
    std::string answer;
  } cases[] = {
      {"send_cmd_rx: FA; ;\nReply: FA00014111510;\nRPRT 0\n", 0, 0, "FA00014111510;"},
      {"send_cmd_rx: FA00014111000; ;\nReply: RPRT 0\n", 0, 0, ""},
      {"send_cmd: MW0 09 14111510 1;\nReply: RPRT 0\nsend_cmd", 8, 0, ""},
      {"send_cmd_rx: FA; ;\nRPRT -5\n", 0, -5, ""},
      {"send_cmd_rx: FA; ;\nReply: ?;\nRPRT -9\n", 0, -9, "?;"},
      // Not whole yet.
      {"send_cmd_rx: FA; ;\nReply: FA000", std::string::npos, 0, ""},
      {"send_cmd_rx: FA; ;\nReply: RPRT 0", std::string::npos, 0, ""},
      {"", std::string::npos, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const RigctldReply reply = read_rigctld_reply(c.bytes);
    if (c.rest == std::string::npos) {
      // Length 0 tells the caller to keep its bytes and receive more; "RPRT 0" without its newline
      // is such a case, as further digits could follow.
      EXPECT_EQ(reply.length, 0u);
      continue;
    }
    EXPECT_EQ(reply.length, c.bytes.size() - c.rest);
    EXPECT_EQ(reply.code, c.code);
    // The answer is kept beside an error code too: "Reply: ?;" before "RPRT -9" gives "?;", its
    // line break trimmed.
    EXPECT_EQ(reply.answer, c.answer);
  }
}

TEST(RigctldPort, EachErrorHasItsMeaning) {
  EXPECT_EQ(rigctld_error_meaning(-5), "the radio did not answer rigctld in time");
  EXPECT_EQ(rigctld_error_meaning(-9), "the radio rejected the command");
  // The sign is dropped to index a table of 21 meanings: 20 is its last entry, and 99 lies past it
  // and gets the general wording.
  EXPECT_EQ(rigctld_error_meaning(-20), "the radio is not switched on");
  EXPECT_EQ(rigctld_error_meaning(-99), "an error Hamlib knows by that number");
}

}  // namespace
}  // namespace zorvik::serial
