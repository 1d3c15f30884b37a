#pragma once
// The seam between a network port and the host's sockets: one TCP
// connection (Connection) and the way to make one (Network). Each host
// defines make_host_network in its sockets file (posix_sockets.cpp,
// windows_sockets.cpp); tests make connections of their own.

#include <memory>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "serial/network_address.h"
#include "serial/port.h"
#include "serial/result.h"

namespace zorvik::serial {

// One TCP connection, as a host's sockets make it. Destroying it closes it.
class Connection {
 public:
  virtual ~Connection() = default;

  // Hands all of `bytes` to the connection, waiting at most `bound_ms` for
  // room. Never raises a signal.
  virtual LineStatus send(std::string_view bytes, int bound_ms) = 0;

  // Waits at most `bound_ms` (0: not at all) for bytes and appends what has
  // come, at most `most` of them: `done` when some came. When the server has
  // closed its end, `failed`, with ended() true and error() "the line hung
  // up".
  virtual LineStatus receive(std::string& into, std::size_t most, int bound_ms) = 0;

  // Tells the server that nothing more will be sent.
  virtual void finish_sending() = 0;

  virtual bool ended() const = 0;
  // Once ended(): true when the end came as a reset (what the server had
  // not read is lost), false when the server closed its end in order.
  virtual bool reset() const = 0;
  // Once ended() in order: waits at most `bound_ms` for the reset that
  // bytes reaching the server after its close are answered with; true when
  // it came (reset() is then true as well).
  virtual bool await_reset(int bound_ms) = 0;
  virtual const std::string& error() const = 0;
  // The system's number for the last failure (errno, or Winsock's); 0 when
  // the failure was not the system's.
  virtual int error_number() const { return 0; }
};

// Appends to `into` what of `data` fits within `most` bytes in all; the
// rest is dropped.
inline void append_within(std::string& into, std::string_view data, std::size_t most) {
  if (into.size() < most) into.append(data.substr(0, most - into.size()));
}

// A host's way of making connections.
class Network {
 public:
  virtual ~Network() = default;

  // Looks `address` up and connects to it, all within `bound_ms`; or why
  // it cannot ("Connection refused").
  virtual Result<std::unique_ptr<Connection>> connect(const NetworkAddress& address,
                                                      int bound_ms) = 0;
};

// The host's own sockets, their waits measured on `clock`; each host
// defines it.
std::shared_ptr<Network> make_host_network(clock::Clock& clock);

}  // namespace zorvik::serial
