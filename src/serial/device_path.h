#pragma once
// Which host device a COM port number stands for. The environment variable
// ZORVIK_COM<n> names the device for COM n when it is set and not empty
// (ZORVIK_COM1=/dev/serial/by-id/usb-...); otherwise each host has its own
// default name.

#include <optional>
#include <string>

namespace zorvik::serial {

// "ZORVIK_COM7" for port 7.
std::string port_variable(int port);

// The device named for COM `port` in the environment, if any.
std::optional<std::string> configured_device(int port);

// "COM7" for port 7.
std::string port_name(int port);

}  // namespace zorvik::serial
