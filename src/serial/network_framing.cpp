#include "serial/network_framing.h"

#include <algorithm>
#include <string_view>

#include "serial/port_problems.h"

namespace zorvik::serial {

namespace {

// What a server says before it closes on a client it turns away begins
// with one of these (ser2net: "Port already in use", "Port's device
// already in use", "Device open failure: ...", "port is shutting down");
// no answer of a radio does (theirs are capitals, digits and ';').
constexpr std::string_view server_words[] = {"Port", "Device open failure", "port is shutting"};

}  // namespace

// ser2net's words to a client that came while another held the port: "Port
// already in use" for the same port, "Port's device already in use" for the
// device behind it.
bool says_in_use(const std::string& text) {
  return text.find("already in use") != std::string::npos;
}

bool may_be_server_words(const std::string& said) {
  for (const std::string_view words : server_words) {
    const std::size_t n = std::min(said.size(), words.size());
    if (said.compare(0, n, words, 0, n) == 0) return true;
  }
  return false;
}

std::string one_line(const std::string& text) {
  std::string line;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else if (c >= ' ' && c <= '~') {
      line += c;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string server_closed_saying(const std::string& words) {
  return "the server closed the connection: " + words;
}

SetUp turned_away(const std::string& said, const std::string& how) {
  SetUp set_up;
  const std::string words = one_line(said);
  if (says_in_use(said)) {
    set_up.kind = SetUp::Kind::turned_away;
    set_up.problem = busy();
    set_up.problem_kind = FailureKind::busy;
  } else if (words.empty()) {
    set_up.kind = SetUp::Kind::turned_away;
    set_up.problem = cannot_connect("the server closed the connection (" + how + ")");
    set_up.problem_kind = FailureKind::closed;
  } else {
    set_up.problem = cannot_connect(server_closed_saying(words));
  }
  return set_up;
}

}  // namespace zorvik::serial
