#pragma once
// The serial service on a POSIX host, over a terminal device (a serial port,
// a USB adapter, a pseudo-terminal) or any other path that can be written.

#include <string>

namespace zorvik::serial {

// The device for COM `port`: the configured one, else /dev/ttyS<port-1>;
// "" for port numbers below 1, which name no device.
std::string posix_device_path(int port);

}  // namespace zorvik::serial
