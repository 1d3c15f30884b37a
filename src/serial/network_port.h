#pragma once
// A port on another machine (network_address.h) behind the serial port's
// interface: a TCP connection to a serial server such as ser2net, raw or
// with telnet's COM-PORT-OPTION, over which the radio's bytes go both ways.
// The protocol work is here and host-independent; each host supplies the
// sockets (Network and Connection).
//
// Opening connects (each attempt bounded by connect_bound_ms). A server
// that lets one client use a port at a time answers a second one "Port
// already in use" and closes, and that is tried again like a held local
// port, for at most lock_wait_ms. With rfc2217:// the remote line is set to
// the run's line settings and the port is ready once the server has
// acknowledged each (within line_setup_bound_ms), its refusal seen before.
// A socket:// port is ready at once: a refusal met later, after the text
// went, has the text sent again on the connection that is let in. finish()
// waits for the server to show it has the text (bounds.h,
// remote_close_margin_ms); a server that sends more than
// most_received_bytes fails the port.

#include <memory>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "serial/device_path.h"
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
  virtual const std::string& error() const = 0;
};

// How much is taken from a connection at once.
inline constexpr std::size_t receive_size = 4096;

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

// Opens the network port `port` (its address is set) with its line over
// `network`, which the port keeps, its bounds measured on `clock`; a
// problem is in the words port_problems.h gives, without the port's name.
Result<std::unique_ptr<Port>> open_network_port(const ResolvedPort& port,
                                                const std::shared_ptr<Network>& network,
                                                clock::Clock& clock);

// The host's own sockets, their waits measured on `clock`; each host
// defines it.
std::shared_ptr<Network> make_host_network(clock::Clock& clock);

}  // namespace zorvik::serial
