#pragma once
// A port on another machine (network_address.h) behind the serial port's
// interface: a TCP connection to a serial server such as ser2net, raw or
// with telnet's COM-PORT-OPTION, over which the radio's bytes go both ways.
// The protocol work is here and host-independent; each host supplies the
// sockets (connection.h).
//
// Opening connects (each attempt bounded by connect_bound_ms). A server
// that lets one client use a port at a time answers a second one "Port
// already in use" and closes, and that is tried again like a held local
// port, for at most lock_wait_ms. With rfc2217:// the remote line is set to
// the run's line settings and the port is ready once the server has
// acknowledged each (within line_setup_bound_ms), its refusal seen before.
// A socket:// port is ready at once, and the echo of its text waits for
// the server's verdict: a refusal met after the text went has it sent again
// on the connection that is let in only when it shows the server read none
// of it (network_port.cpp). finish() waits for the server to show it has
// the text (bounds.h, remote_close_margin_ms); a server that sends more
// than most_received_bytes fails the port.

#include <memory>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "serial/connection.h"
#include "serial/network_address.h"
#include "serial/port.h"
#include "serial/resolve_port.h"
#include "serial/result.h"

namespace zorvik::serial {

class Framing;
// Makes the framing (network_framing.h) of each new connection.
using FramingMaker = std::unique_ptr<Framing> (*)();

// Opens the network port `port` (its address is set) with its line over
// `network`, which the port keeps, each connection framed as `make_framing`
// makes it, its bounds measured on `clock`; a problem is in the words
// port_problems.h gives, without the port's name.
Result<std::unique_ptr<Port>> open_network_port(const ResolvedPort& port, FramingMaker make_framing,
                                                const std::shared_ptr<Network>& network,
                                                clock::Clock& clock);

}  // namespace zorvik::serial
