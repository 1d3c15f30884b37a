#pragma once
// The serial service on a Windows host, over a communications device (a COM
// port, a USB adapter) or any other path that can be written.

#include <string>

namespace zorvik::serial {

// The device for COM `port`: the configured one, else \\.\COM<port> (the
// form that also reaches COM10 and above); "" for port numbers below 1,
// which name no device.
std::string windows_device_path(int port);

}  // namespace zorvik::serial
