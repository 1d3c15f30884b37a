#pragma once
// Opening a COM port, the same on every host: the settings resolve it, the
// transport its device names is chosen (the host's device, or a connection
// to another machine), and a problem names the port.

#include <memory>

#include "serial/port.h"
#include "serial/resolve_port.h"
#include "serial/result.h"

namespace zorvik::serial {

// A port ready for use, and what it was resolved to.
struct OpenPort {
  std::unique_ptr<Port> port;
  ResolvedPort resolved;
};

// Opens COM `number` as `settings` have it on `host`; or one line saying
// why it cannot be used, naming COMn and, once it is known, the device.
Result<OpenPort> open_port(int number, const PortSettings& settings, SerialService& host);

}  // namespace zorvik::serial
