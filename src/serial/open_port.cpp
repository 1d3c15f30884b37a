#include "serial/open_port.h"

#include "serial/network_framing.h"
#include "serial/network_port.h"
#include "serial/port_problems.h"
#include "serial/rigctld_port.h"

namespace zorvik::serial {

namespace {

// The port `port` names, by its transport: the host's device, or a
// connection to another machine as its address's scheme has it.
Result<std::unique_ptr<Port>> open_transport(const ResolvedPort& port, SerialService& host) {
  if (!port.address) return host.open_device(port);
  const NetworkAddress& address = *port.address;
  switch (address.protocol) {
    case NetworkProtocol::rigctld:
      return open_rigctld_port(address, *host.network(), host.clock());
    case NetworkProtocol::rfc2217:
      return open_network_port(port, make_rfc2217_framing, host.network(), host.clock());
    case NetworkProtocol::raw:
      // A raw connection to a program that reads text commands of its own
      // would have it act on the radio's text in its own way: refused
      // before anything is sent.
      if (address.port == rigctld_default_port) {
        return Failure{"that is rigctld's port: use rigctld://HOST:PORT"};
      }
      if (address.port == flrig_port) {
        return Failure{
            "that is flrig's port: flrig takes no radio text; let rigctld or ser2net serve the "
            "radio, or close flrig and use the serial port"};
      }
      return open_network_port(port, make_raw_framing, host.network(), host.clock());
  }
  return Failure{cannot_connect("no such transport")};
}

}  // namespace

Result<OpenPort> open_port(int number, const PortSettings& settings, SerialService& host) {
  Result<ResolvedPort> port = resolve_port(number, settings, host.default_device(number));
  if (!port) return Failure{port.problem()};
  Result<std::unique_ptr<Port>> opened = open_transport(*port, host);
  if (!opened) {
    Failure failure = opened.failure();
    failure.problem = at_port(port->where(), failure.problem);
    return failure;
  }
  return OpenPort{std::move(*opened), std::move(*port)};
}

}  // namespace zorvik::serial
