#pragma once
// A port on another machine, named like a device: "socket://HOST:PORT" for
// a raw TCP connection whose bytes are the line's (a raw serial server such
// as ser2net), "rfc2217://HOST:PORT" for telnet with the COM-PORT-OPTION,
// through which the line is also set up, and "rigctld://HOST[:PORT]" for a
// radio that Hamlib's rigctld holds, reached through its raw pass-through.
// HOST is a name, an IPv4 address, or an IPv6 address in brackets
// ("[::1]"); PORT is 1 to 65535. Pure text work: nothing is looked up here.

#include <string>
#include <string_view>

#include "serial/result.h"

namespace zorvik::serial {

enum class NetworkProtocol { raw, rfc2217, rigctld };

// rigctld's port, which rigctld:// takes when none is given, and flrig's:
// programs that read their own text commands, never a raw line.
inline constexpr int rigctld_default_port = 4532;
inline constexpr int flrig_port = 12345;

struct NetworkAddress {
  NetworkProtocol protocol = NetworkProtocol::raw;
  std::string host;  // without brackets: "::1", "127.0.0.1", "shack.example.org"
  int port = 0;

  bool operator==(const NetworkAddress& other) const {
    return protocol == other.protocol && host == other.host && port == other.port;
  }
};

// Whether a device name is in one of the network forms (its scheme, in any
// case, is "socket://", "rfc2217://" or "rigctld://"), so that it is read as an address
// and never opened as a path.
bool is_network_name(std::string_view name);

// The address in `name`, or what is wrong with it, in a few words ("no
// port after the host").
Result<NetworkAddress> parse_network_name(std::string_view name);

// Whether `host` is a name that by its reserved top-level domain never
// resolves (".invalid"); such names are refused without asking the network.
bool never_resolves(std::string_view host);

}  // namespace zorvik::serial
