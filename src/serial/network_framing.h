#pragma once
// How one network transport frames the radio's bytes on a connection, and
// sets the connection up: raw (socket://, raw_framing.cpp) or telnet with
// the COM-PORT-OPTION (rfc2217://, rfc2217_framing.cpp). A network port
// (network_port.h) is the same over every framing; open_port (open_port.h)
// chooses one by the address's scheme.

#include <memory>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "serial/connection.h"
#include "serial/line_settings.h"
#include "serial/network_address.h"

namespace zorvik::serial {

// How one attempt at setting a connection up went.
struct SetUp {
  // `turned_away`: the server closed at once, as it does while another
  // client has the port; tried again.
  enum class Kind { ready, turned_away, failed } kind = Kind::failed;
  std::string problem;                              // in the words port_problems.h gives
  std::string waiting;                              // the radio's bytes that came while setting up
  FailureKind problem_kind = FailureKind::refused;  // the kind of `problem`
};

class Framing {
 public:
  virtual ~Framing() = default;

  // Sets a fresh `connection` up for `line`, within the transport's bounds
  // as `clock` measures them.
  virtual SetUp set_up(Connection& connection, clock::Clock& clock, const LineSettings& line) = 0;

  // True when a connection this framing has set up is known to be ours
  // (the server answered for its device); false when its verdict may still
  // come, as a raw server's does, in its words and a close (network_port.cpp).
  virtual bool verdict_at_set_up() const = 0;

  // The radio's `data` as it goes on the connection.
  virtual std::string encode(std::string_view data) const = 0;

  // Takes `bytes` from the server: the radio's go on `data`, and what must
  // be sent back in answer on `reply`.
  virtual void decode(std::string_view bytes, std::string& data, std::string& reply) = 0;
};

// Each transport's own file defines its maker.
std::unique_ptr<Framing> make_raw_framing();
std::unique_ptr<Framing> make_rfc2217_framing();

// What a server that closed at once, having said `said`, meant: busy,
// another refusal in its own words ("Device open failure: ..."), or,
// without words, most likely busy too: a server that closes on a client
// whose bytes it has not read resets the connection, and the words it wrote
// before are lost with it. `how` is the connection's own word for the end.
SetUp turned_away(const std::string& said, const std::string& how);

// Whether `text` says the port is busy, in ser2net's words.
bool says_in_use(const std::string& text);

// True while `said`, the first bytes from a server, may yet be its words to
// a client it turns away.
bool may_be_server_words(const std::string& said);

// The server's words on one line, without the line breaks and anything
// that is not printable.
std::string one_line(const std::string& text);

// "the server closed the connection: WORDS", the server's last words.
std::string server_closed_saying(const std::string& words);

}  // namespace zorvik::serial
