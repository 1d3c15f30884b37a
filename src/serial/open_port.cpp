/*
 * Takes a COM number through resolving, choosing the transport by whether an address came out, and
 * opening, and stops at the first failure.
 */
#include "serial/open_port.h"

#include "serial/network_port.h"
#include "serial/port_problems.h"

namespace zorvik::serial {

Result<OpenPort> open_port(int number, const PortSettings& settings, SerialService& host) {
  Result<ResolvedPort> port = resolve_port(number, settings, host.default_device(number));
  if (!port) return Failure{port.problem()};
  Result<std::unique_ptr<Port>> opened =
      port->address ? open_network_port(*port, host.network(), host.clock())
                    : host.open_device(*port);
  // A failure to resolve passes through unchanged; one to open gets the port's name here.
  if (!opened) return Failure{at_port(port->where(), opened.problem())};
  return OpenPort{std::move(*opened), std::move(*port)};
}

}  // namespace zorvik::serial
