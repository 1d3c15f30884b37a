#pragma once
// Which host device a COM port number stands for. The environment variable
// ZORVIK_COM<n> names the device for COM n when it is set and not empty
// (ZORVIK_COM1=/dev/serial/by-id/usb-...); otherwise each host has its own
// default name.

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::serial {

// "ZORVIK_COM7" for port 7.
std::string port_variable(int port);

// The device named for COM `port` in the environment, if any.
std::optional<std::string> configured_device(int port);

// "COM7" for port 7.
std::string port_name(int port);

// How this host names COM n's device when ZORVIK_COMn is not set, for the
// usage summary: "/dev/ttyS<n-1>" on POSIX, "\\.\COMn" on Windows. Each
// host's serial service defines it.
std::string_view default_device_pattern();

}  // namespace zorvik::serial
