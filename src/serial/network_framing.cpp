#include "serial/network_framing.h"

#include "serial/port_problems.h"

namespace zorvik::serial {

namespace {

// ser2net's words to a client that came while another held the port: "Port
// already in use" for the same port, "Port's device already in use" for the
// device behind it.
bool says_in_use(const std::string& text) {
  return text.find("already in use") != std::string::npos;
}

// The server's words on one line, without the line breaks and anything
// that is not printable.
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

// Each transport, by the protocol its scheme names (network_address.cpp
// lists the schemes); a new transport is a new file and a line here.
struct Transport {
  NetworkProtocol protocol;
  std::unique_ptr<Framing> (*make)();
};
constexpr Transport transports[] = {
    {NetworkProtocol::raw, make_raw_framing},
    {NetworkProtocol::rfc2217, make_rfc2217_framing},
};

}  // namespace

std::unique_ptr<Framing> make_framing(NetworkProtocol protocol) {
  for (const Transport& transport : transports) {
    if (transport.protocol == protocol) return transport.make();
  }
  return make_raw_framing();
}

SetUp turned_away(const std::string& said, const std::string& how) {
  SetUp set_up;
  const std::string words = one_line(said);
  if (says_in_use(said)) {
    set_up.kind = SetUp::Kind::turned_away;
    set_up.problem = busy();
  } else if (words.empty()) {
    set_up.kind = SetUp::Kind::turned_away;
    set_up.problem = cannot_connect("the server closed the connection (" + how + ")");
  } else {
    set_up.problem = cannot_connect("the server closed the connection: " + words);
  }
  return set_up;
}

}  // namespace zorvik::serial
