// The built zorvik against network peers that misbehave, each a small
// server on loopback: one that floods the connection from the start, one
// that takes part of the text and closes, one that turns the first clients
// away only after their text has come. Whatever a peer does, the run ends
// promptly with one line saying what happened, in a bounded amount of
// memory, and the text reaches a server whole or not at all.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "loopback_server.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

// A build with AddressSanitizer holds far more memory for its own books.
constexpr bool memory_is_measurable = !zorvik_is_sanitized;

// Far above what a run holds (about 2 MB), far below what keeping a flood
// would cost.
constexpr long most_memory_kb = 16 * 1024;

const std::string text = ";FA00014111510;";
const std::vector<std::string> words = {"1", "5", "14111.510"};

enum class Form { raw, rfc2217 };

std::string url(Form form, const LoopbackServer& server) {
  return std::string(form == Form::raw ? "socket://" : "rfc2217://") +
         "127.0.0.1:" + std::to_string(server.port());
}

ChildResult run_zorvik(Form form, const LoopbackServer& server) {
  ChildOptions options;
  options.args = words;
  options.environment = {{"ZORVIK_COM1", url(form, server)}};
  return run_child(zorvik_binary(), options);
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s += static_cast<char>(v);
  return s;
}

constexpr int iac = 255, will = 251, do_ = 253, sb = 250, se = 240, nop = 241;
constexpr int com_port_option = 44;

// A telnet server with COM-PORT-OPTION, as far as a client needs to set its
// line up: it agrees to the options and acknowledges each line setting
// with the value asked for. It reads a byte at a time and returns once the
// client has sent `data_wanted` bytes of data.
void serve_rfc2217(ServedConnection& connection, std::size_t data_wanted) {
  const std::string offer =
      bytes({iac, do_, com_port_option, iac, will, 0, iac, do_, 0, iac, will, 3, iac, do_, 3});
  if (send(connection.fd(), offer.data(), offer.size(), MSG_NOSIGNAL) < 0) return;
  enum { data, command, option, subnegotiation, subnegotiation_iac } state = data;
  std::string sub;
  std::size_t data_seen = 0;
  std::size_t parsed = 0;
  const long long deadline = now_ms() + LoopbackServer::connection_timeout_ms;
  while (data_seen < data_wanted && !connection.stopping() && now_ms() < deadline) {
    if (!connection.read(50, 1)) return;
    for (; parsed < connection.received().size(); ++parsed) {
      const auto c = static_cast<unsigned char>(connection.received()[parsed]);
      switch (state) {
        case data:
          if (c == iac) {
            state = command;
          } else {
            ++data_seen;
          }
          break;
        case command:
          if (c == sb) {
            state = subnegotiation;
            sub.clear();
          } else if (c >= will && c < iac) {
            state = option;
          } else {
            state = data;
            if (c == iac) ++data_seen;  // a doubled 0xFF is one byte of data
          }
          break;
        case option:
          state = data;
          break;
        case subnegotiation:
          if (c == iac) {
            state = subnegotiation_iac;
          } else {
            sub += static_cast<char>(c);
          }
          break;
        case subnegotiation_iac:
          if (c == se) {
            state = data;
            if (sub.size() >= 2 && static_cast<unsigned char>(sub[0]) == com_port_option) {
              std::string answer = bytes({iac, sb, com_port_option});
              answer += static_cast<char>(static_cast<unsigned char>(sub[1]) + 100);
              answer += sub.substr(2) + bytes({iac, se});
              if (send(connection.fd(), answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
            }
          } else {
            sub += static_cast<char>(c);
            state = subnegotiation;
          }
          break;
      }
    }
  }
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

TEST(HostilePeer, AServerThatFloodsIsToldApartPromptlyInBoundedMemory) {
  const struct {
    const char* what;
    Form form;
    std::string chunk;
  } cases[] = {
      {"data from the start, raw", Form::raw, std::string(65536, 'x')},
      {"data during the set-up", Form::rfc2217, std::string(65536, 'x')},
      {"telnet commands without end", Form::rfc2217, repeated(bytes({iac, nop}), 32768)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([&](ServedConnection& connection) { connection.flood(c.chunk); });
    ASSERT_TRUE(server.started());
    const ChildResult zorvik = run_zorvik(c.form, server);
    EXPECT_FALSE(zorvik.timed_out);
    if (memory_is_measurable) {
      EXPECT_GT(zorvik.max_rss_kb, 0) << "no peak memory measured";
      EXPECT_LT(zorvik.max_rss_kb, most_memory_kb);
    }
    // A raw connection may have had the text before the flood was seen:
    // whole, then, and only once, and whether it reached the radio is not
    // known (3, saying a retry may repeat it); seen before, the text went
    // nowhere (1).
    const std::vector<std::string> received = server.all_received();
    ASSERT_EQ(received.size(), 1u);
    if (c.form == Form::raw) {
      EXPECT_TRUE(received[0].empty() || received[0] == text) << received[0];
      const bool went = zorvik.exit_status == 3;
      EXPECT_TRUE(went || zorvik.exit_status == 1) << how_it_ended(zorvik) << "\n" << zorvik.err;
      if (!went) {
        EXPECT_EQ(received[0], "") << zorvik.err;
      }
      EXPECT_EQ(zorvik.err.find("a retry may repeat it") != std::string::npos, went) << zorvik.err;
      // Seen once the text went, the flood is told as more than a radio
      // sends; before, as data nobody asked for.
      EXPECT_NE(zorvik.err.find(went ? "the server sent more than any radio does (over 64 KiB)\n"
                                     : "the server is sending data before being asked\n"),
                std::string::npos)
          << zorvik.err;
      EXPECT_EQ(zorvik.out, "Command sent to radio = " + (went ? text : all_failed(text)));
    } else {
      EXPECT_EQ(zorvik.exit_status, 1) << how_it_ended(zorvik) << "\n" << zorvik.err;
      EXPECT_NE(zorvik.err.find("the server is sending data before being asked\n"),
                std::string::npos)
          << zorvik.err;
      EXPECT_EQ(received[0].find(';'), std::string::npos) << "the text went out";
    }
  }
}

TEST(HostilePeer, AServerThatClosesAfterThreeCharactersFailsTheRunAtOnce) {
  for (const Form form : {Form::raw, Form::rfc2217}) {
    SCOPED_TRACE(form == Form::raw ? "socket://" : "rfc2217://");
    LoopbackServer server([&](ServedConnection& connection) {
      if (form == Form::raw) {
        connection.read_exactly(3, LoopbackServer::connection_timeout_ms);
      } else {
        serve_rfc2217(connection, 3);
      }
    });
    ASSERT_TRUE(server.started());
    const ChildResult zorvik = run_zorvik(form, server);
    EXPECT_FALSE(zorvik.timed_out);
    EXPECT_EQ(zorvik.exit_status, 1) << how_it_ended(zorvik) << "\n" << zorvik.err;
    // The text went in one write; the server's close, with bytes of it
    // unread, reset the connection: what it read is not known, and no
    // count of characters is given as if it were.
    EXPECT_NE(zorvik.err.find("): cannot send: the connection was reset before the server showed "
                              "it had the text\n"),
              std::string::npos)
        << zorvik.err;
    // A raw connection's echo waits for the server's verdict.
    if (form == Form::raw) {
      EXPECT_EQ(zorvik.out, "Command sent to radio = " + all_failed(text));
    }
    // Not tried again: the server took part of the text.
    EXPECT_EQ(server.all_received().size(), 1u);
  }
}

// ser2net turns a client away before it connects its device, reading
// nothing of it, and its close with our bytes unread resets the connection:
// the text then goes again, whole, on the connection that is let in. A peer
// that read the text and then said "Port already in use" is no busy
// ser2net: the text is not sent again (a radio would step twice on a
// repeated UP), and the run says that a retry may repeat it.
TEST(HostilePeer, ATextGoesAgainAfterARefusalOnlyWhenTheServerReadNoneOfIt) {
  const std::string refusal = "Port already in use\r\n";
  const struct {
    const char* what;
    bool reads_first;  // the peer reads the text before it refuses
    int refusals;      // connections refused before one is let in
    int status;
    std::string err_part;
  } cases[] = {
      {"refused unread, as ser2net does, then let in", false, 2, 0, ""},
      {"read, then refused, every time", true, 1000, 3,
       "): the text may have reached the radio, and a retry may repeat it: busy: another program "
       "is using the port (the server read the text, then said the port is in use)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<int> turned_away{0};
    LoopbackServer server([&](ServedConnection& connection) {
      if (turned_away < c.refusals) {
        ++turned_away;
        if (c.reads_first) connection.read_exactly(text.size(), 1000);
        send(connection.fd(), refusal.data(), refusal.size(), MSG_NOSIGNAL);
        return;
      }
      connection.read_until_closed(LoopbackServer::connection_timeout_ms);
    });
    ASSERT_TRUE(server.started());
    const ChildResult zorvik = run_zorvik(Form::raw, server);
    EXPECT_EQ(zorvik.exit_status, c.status) << how_it_ended(zorvik) << "\n" << zorvik.err;
    EXPECT_EQ(zorvik.out, "Command sent to radio = " + text);
    if (c.err_part.empty()) {
      EXPECT_EQ(zorvik.err, "");
    } else {
      EXPECT_NE(zorvik.err.find(c.err_part), std::string::npos) << zorvik.err;
    }
    // The text was read once, whole, on one connection.
    int copies = 0;
    for (const std::string& received : server.all_received()) {
      EXPECT_TRUE(received.empty() || received == text) << received;
      if (received == text) ++copies;
    }
    EXPECT_EQ(copies, 1);
  }
}

// A socket:// server that read the text and never closed its end never
// showed that it had passed it on: the run cannot know whether the radio
// has it, says that a retry may repeat it, and ends with 3, the echo
// showing the text that went.
TEST(HostilePeer, AServerThatReadsTheTextAndNeverClosesLeavesItUnknown) {
  LoopbackServer server([&](ServedConnection& connection) {
    connection.read_exactly(text.size(), 1000);
    // Past the client's wait for the close: its end, then half a second.
    while (connection.read(100)) {
    }
    timespec pause{0, 500'000'000L};
    nanosleep(&pause, nullptr);
  });
  ASSERT_TRUE(server.started());
  const ChildResult zorvik = run_zorvik(Form::raw, server);
  EXPECT_EQ(zorvik.exit_status, 3) << how_it_ended(zorvik) << "\n" << zorvik.err;
  EXPECT_EQ(zorvik.out, "Command sent to radio = " + text);
  EXPECT_NE(zorvik.err.find("): the text may have reached the radio, and a retry may repeat it: "
                            "the server did not show within 282 ms that it had the text\n"),
            std::string::npos)
      << zorvik.err;
  const std::vector<std::string> received = server.all_received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], text);
}

// Lines of `err`, each without its newline.
std::vector<std::string> lines_of(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(err.substr(start, end - start));
  }
  return lines;
}

// Once a raw server has read the whole text, whatever it does next (it
// closes in order, it never answers, it floods) leaves the text sent: the
// status is 3, never 1, the echo shows the text, and one line says the
// most telling reason. A server that closes having read only part of it
// (its close then comes as a reset) cut it: 1, and the line says what is
// known, not how many characters it read.
TEST(HostilePeer, WhatAServerDoesAfterReadingTheTextIsOneLineAndNeverACut) {
  const std::string identity = "ID004;";
  const std::string query = "FA;";
  const std::string flood_words = "the server sent more than any radio does (over 64 KiB)";
  const struct {
    const char* what;
    bool confirm;
    std::function<void(ServedConnection&)> serve;
    int status;
    std::string line;  // the one line after "zorvik: COM1 (socket://...): ", up to its end
  } cases[] = {
      {"confirmed, read whole, then closed in order", true,
       [&](ServedConnection& connection) {
         connection.read_exactly(3, 1000);
         send(connection.fd(), identity.data(), identity.size(), MSG_NOSIGNAL);
         connection.read_exactly(3 + text.size(), 1000);
         // Its end goes once it has read the text; it reads on until the
         // client's, so that nothing it was sent is left unread.
         shutdown(connection.fd(), SHUT_WR);
         connection.read_until_closed(LoopbackServer::connection_timeout_ms);
       },
       3,
       "not confirmed: cannot ask the radio: the connection closed once the server had read "
       "the text"},
      {"confirmed, read, never answered", true,
       [&](ServedConnection& connection) {
         // Past the client's wait for its close: the client's end, then
         // half a second.
         while (connection.read(100)) {
         }
         timespec pause{0, 500'000'000L};
         nanosleep(&pause, nullptr);
       },
       3, "not confirmed: the radio did not answer"},
      {"confirmed, read whole, then flooded", true,
       [&](ServedConnection& connection) {
         connection.read_exactly(3, 1000);
         send(connection.fd(), identity.data(), identity.size(), MSG_NOSIGNAL);
         connection.read_exactly(3 + text.size() + query.size(), 1000);
         connection.flood(std::string(65536, 'x'));
       },
       3, "not confirmed: cannot ask the radio: " + flood_words},
      {"read whole, then flooded", false,
       [&](ServedConnection& connection) {
         connection.read_exactly(text.size(), 1000);
         connection.flood(std::string(65536, 'x'));
       },
       3, "the text may have reached the radio, and a retry may repeat it: " + flood_words},
      {"read two characters, then closed", false,
       [&](ServedConnection& connection) { connection.read_exactly(2, 1000); }, 1,
       "cannot send: the connection was reset before the server showed it had the text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server(c.serve);
    ASSERT_TRUE(server.started());
    ChildOptions options;
    options.args = words;
    options.environment = {{"ZORVIK_COM1", url(Form::raw, server)},
                           {"ZORVIK_CONFIRM", c.confirm ? "1" : "0"}};
    const ChildResult zorvik = run_child(zorvik_binary(), options);
    EXPECT_FALSE(zorvik.timed_out);
    EXPECT_EQ(zorvik.exit_status, c.status) << how_it_ended(zorvik) << "\n" << zorvik.err;
    EXPECT_EQ(zorvik.out, "Command sent to radio = " + (c.status == 1 ? all_failed(text) : text));
    const std::vector<std::string> lines = lines_of(zorvik.err);
    EXPECT_EQ(lines.size(), 1u) << zorvik.err;
    if (lines.empty()) continue;
    const std::string head = "zorvik: COM1 (" + url(Form::raw, server) + "): ";
    EXPECT_EQ(lines[0].substr(0, head.size() + c.line.size()), head + c.line) << zorvik.err;
    const std::vector<std::string> received = server.all_received();
    EXPECT_EQ(received.size(), 1u);
    for (const std::string& got : received) {
      EXPECT_NE(got.find(text.substr(0, 2)), std::string::npos) << got;
    }
  }
}

// The trace shows the text when it went on the connection, though its echo
// waits for the server's verdict (here the radio's answer to the
// confirmation's query).
TEST(HostilePeer, TheTraceOfARawConnectionShowsTheTextWhenItWent) {
  LoopbackServer server([&](ServedConnection& connection) {
    // The radio's identity, asked before the text, then the text and its query.
    connection.read_exactly(3, 1000);
    const std::string identity = "ID004;";
    send(connection.fd(), identity.data(), identity.size(), MSG_NOSIGNAL);
    connection.read_exactly(3 + text.size() + 3, 1000);  // all it was sent so far
    const std::string answer = "FA00014111510;";
    send(connection.fd(), answer.data(), answer.size(), MSG_NOSIGNAL);
    connection.read_until_closed(LoopbackServer::connection_timeout_ms);
  });
  ASSERT_TRUE(server.started());
  ChildOptions options;
  options.args = words;
  options.environment = {
      {"ZORVIK_COM1", url(Form::raw, server)}, {"ZORVIK_CONFIRM", "1"}, {"ZORVIK_TRACE", "1"}};
  const ChildResult zorvik = run_child(zorvik_binary(), options);
  EXPECT_EQ(zorvik.exit_status, 0) << how_it_ended(zorvik) << "\n" << zorvik.err;
  EXPECT_EQ(zorvik.out, "Command sent to radio = " + text);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = zorvik.err.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = zorvik.err.substr(start, end - start);
    const std::size_t ms = line.find(" ms ");
    ASSERT_EQ(line.rfind("zorvik: trace ", 0), 0u) << line;
    ASSERT_NE(ms, std::string::npos) << line;
    lines.push_back(line.substr(ms + 4));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"sent \"ID;\"", "received \"ID004;\"",
                                             "sent \"" + text + "\"", "sent \"FA;\"",
                                             "received \"FA00014111510;\""}));
}

}  // namespace
}  // namespace zorvik::test_support
