#pragma once
// Opening a COM port, the same on every host: the settings resolve it, the
// transport its device names is chosen (the host's device, or a connection
// to another machine), and a problem names the port.

#include <memory>

#include "serial/device_path.h"
#include "serial/port.h"
#include "serial/result.h"

namespace zorvik::serial {

// Opens COM `number` as `settings` have it on `host`; or one line saying
// why it cannot be used, naming COMn and, once it is known, the device.
// `resolved` is set to the port as it was resolved, when it was.
Result<std::unique_ptr<Port>> open_port(int number, const PortSettings& settings,
                                        SerialService& host, ResolvedPort& resolved);

}  // namespace zorvik::serial
