// The built zorvik against fake rigctld servers on loopback, each answering
// in rigctld's extended response as Hamlib 4.5.4's rigctld does, but for
// one way of lying: bytes before it was asked, a broken RPRT, a reply
// without end, silence after the request. A run is told "sent" only by a
// true "RPRT 0" to its own request.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "loopback_server.h"

namespace zorvik::test_support {
namespace {

constexpr bool memory_is_measurable = !zorvik_is_sanitized;
constexpr long most_memory_kb = 16 * 1024;

const std::string text = ";FA00014111510;";
const std::string request = "+W ;FA00014111510; 0\n";

void write_all(ServedConnection& connection, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = send(connection.fd(), bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

// Waits for the client's first whole line; "" when it closed first.
std::string first_line(ServedConnection& connection) {
  const long long deadline = now_ms() + LoopbackServer::connection_timeout_ms;
  while (connection.received().find('\n') == std::string::npos && now_ms() < deadline &&
         !connection.stopping()) {
    if (!connection.read(50)) return "";
  }
  const std::string& got = connection.received();
  const std::size_t end = got.find('\n');
  return end == std::string::npos ? "" : got.substr(0, end);
}

// What rigctld repeats of a request "+W ARGS" first.
std::string echo_of(const std::string& line) { return "send_cmd_rx: " + line.substr(3) + "\n"; }

// A rigctld that reads the request and answers it with `after_echo`.
std::function<void(ServedConnection&)> answering(const std::string& after_echo) {
  return [after_echo](ServedConnection& connection) {
    const std::string line = first_line(connection);
    if (line.empty()) return;
    write_all(connection, echo_of(line) + after_echo);
    connection.read_until_closed(LoopbackServer::connection_timeout_ms);
  };
}

ChildResult run_zorvik(const LoopbackServer& server) {
  ChildOptions options;
  options.args = {"1", "5", "14111.510"};
  options.environment = {{"ZORVIK_COM1", "rigctld://127.0.0.1:" + std::to_string(server.port())}};
  return run_child(zorvik_binary(), options);
}

TEST(RigctldFaults, OnlyATrueRprtZeroToItsOwnRequestCountsAsSent) {
  const struct {
    std::string what;
    std::function<void(ServedConnection&)> serve;
    std::string said;  // in the report; "" = the run succeeds
    int status;        // 0; 3: rigctld took the request (it may have passed it); -1: 1 or 3
  } cases[] = {
      {"a faithful rigctld", answering("Reply: \nRPRT 0\n"), "", 0},
      // Bytes before the request are never its reply.
      {"RPRT 0 as soon as connected, then a close without reading",
       [](ServedConnection& connection) { write_all(connection, "RPRT 0\n"); }, "rigctld", -1},
      {"RPRT 0 first, then RPRT -9 to the request",
       [](ServedConnection& connection) {
         write_all(connection, "RPRT 0\n");
         const std::string line = first_line(connection);
         if (!line.empty()) write_all(connection, echo_of(line) + "Reply: \nRPRT -9\n");
         connection.read_until_closed(LoopbackServer::connection_timeout_ms);
       },
       "rigctld", -1},
      // One grammar for RPRT.
      {"RPRT x", answering("Reply: \nRPRT x\n"), "not an RPRT rigctld gives", 3},
      {"RPRT and nothing", answering("Reply: \nRPRT \n"), "not an RPRT rigctld gives", 3},
      {"RPRT 1", answering("Reply: \nRPRT 1\n"), "not an RPRT rigctld gives", 3},
      {"RPRT 2147483648", answering("Reply: \nRPRT 2147483648\n"), "not an RPRT rigctld gives", 3},
      {"RPRT 0junk", answering("Reply: \nRPRT 0junk\n"), "not an RPRT rigctld gives", 3},
      {"RPRT 0.5", answering("Reply: \nRPRT 0.5\n"), "not an RPRT rigctld gives", 3},
      {"RPRT -1.5", answering("Reply: \nRPRT -1.5\n"), "not an RPRT rigctld gives", 3},
      // A reply of more than a run is ever sent.
      {"200 000 bytes before RPRT 0",
       answering("Reply: " + std::string(200000, 'x') + "\nRPRT 0\n"), "ran to 65536 bytes", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server(c.serve);
    ASSERT_TRUE(server.started());
    const ChildResult zorvik = run_zorvik(server);
    EXPECT_FALSE(zorvik.timed_out);
    const std::vector<std::string> received = server.all_received();
    if (c.said.empty()) {
      EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
      EXPECT_EQ(zorvik.out, "Command sent to radio = " + text);
      EXPECT_EQ(zorvik.err, "");
      // One request for the text, a setting: rigctld reads nothing back.
      EXPECT_EQ(received, std::vector<std::string>{request});
      continue;
    }
    // Bytes that came before the request was written fail it unsent (1);
    // seen after it, they are no reply to it (3).
    const bool unsent = zorvik.exit_status == 1;
    if (c.status == 3 || !unsent) {
      EXPECT_EQ(zorvik.exit_status, 3) << how_it_ended(zorvik) << "\n" << zorvik.err;
      EXPECT_NE(zorvik.err.find("the text may have reached the radio"), std::string::npos)
          << zorvik.err;
      EXPECT_EQ(zorvik.out, "Command sent to radio = " + text);
    } else {
      EXPECT_EQ(zorvik.out.find("Command sent to radio = ;Error sending"), 0u) << zorvik.out;
    }
    EXPECT_NE(zorvik.err.find(c.said), std::string::npos) << zorvik.err;
    // One connection, and never a second request.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].empty() || received[0] == request) << received[0];
  }
}

TEST(RigctldFaults, AFloodAfterTheRequestEndsTheRunAtTheCapInBoundedMemory) {
  LoopbackServer server([](ServedConnection& connection) {
    const std::string line = first_line(connection);
    if (line.empty()) return;
    write_all(connection, echo_of(line) + "Reply: ");
    connection.flood(std::string(65536, 'x'));
  });
  ASSERT_TRUE(server.started());
  const ChildResult zorvik = run_zorvik(server);
  EXPECT_FALSE(zorvik.timed_out);
  EXPECT_EQ(zorvik.exit_status, 3) << how_it_ended(zorvik);
  // The cap ended it, not the text's bound.
  EXPECT_NE(zorvik.err.find("rigctld's reply ran to 65536 bytes without its end"),
            std::string::npos)
      << zorvik.err;
  EXPECT_NE(zorvik.err.find("may have reached the radio"), std::string::npos) << zorvik.err;
  if (memory_is_measurable) {
    EXPECT_GT(zorvik.max_rss_kb, 0) << "no peak memory measured";
    EXPECT_LT(zorvik.max_rss_kb, most_memory_kb);
  }
}

TEST(RigctldFaults, ARigctldThatTookTheRequestAndNeverRepliedMayHavePassedIt) {
  LoopbackServer server([](ServedConnection& connection) {
    if (first_line(connection).empty()) return;
    connection.read_until_closed(LoopbackServer::connection_timeout_ms);
  });
  ASSERT_TRUE(server.started());
  const ChildResult zorvik = run_zorvik(server);
  EXPECT_FALSE(zorvik.timed_out);
  EXPECT_EQ(zorvik.exit_status, 3) << how_it_ended(zorvik);
  EXPECT_EQ(zorvik.out, "Command sent to radio = " + text);
  EXPECT_NE(zorvik.err.find(": the text may have reached the radio, and a retry may repeat it: "
                            "rigctld took the request and gave no RPRT within "),
            std::string::npos)
      << zorvik.err;
  EXPECT_EQ(server.all_received(), std::vector<std::string>{request});
}

}  // namespace
}  // namespace zorvik::test_support
