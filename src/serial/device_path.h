#pragma once
// Which device a COM port number stands for, and the line it is set to. The
// environment variable ZORVIK_COM<n> names the device for COM n
// (ZORVIK_COM1=/dev/serial/by-id/usb-...); when it is not set each host has
// its own default name. ZORVIK_COM<n>_LINE gives the line ("9600" or
// "4800,8N2"); when it is not set the line is 4800 8N1.

#include <optional>
#include <string>
#include <string_view>

#include "serial/line_settings.h"

namespace zorvik::serial {

// "ZORVIK_COM7" for port 7.
std::string port_variable(int port);

// "ZORVIK_COM7_LINE" for port 7.
std::string line_variable(int port);

// "COM7" for port 7.
std::string port_name(int port);

// What the environment says of COM `port`'s device: nothing (the variable
// is not set), or the name it gives, which may be empty.
std::optional<std::string> configured_device(int port);

// The line for COM `port`, or one line saying that ZORVIK_COMn_LINE is not
// one, naming the variable and its value (or that it is set but empty).
struct ConfiguredLine {
  LineSettings line;
  std::string problem;
};
ConfiguredLine configured_line(int port);

// The start of the report for a line the device would not take ("cannot
// set the line to ZORVIK_COM1_LINE=250000,8N1: "), naming the variable that
// asked for it; "cannot set the line up: " when none did.
std::string line_refused(int port, const LineSettings& line);

// Why COM `port` names no device to open, or "" when it names one: a
// number below 1 names none, and neither does a ZORVIK_COMn that is set but
// empty (the user meant to name a device, so no default is guessed).
std::string name_problem(int port);

// How this host names COM n's device when ZORVIK_COMn is not set, for the
// usage summary: "/dev/ttyS<n-1>" on POSIX, "\\.\COMn" on Windows. Each
// host's serial service defines it.
std::string_view default_device_pattern();

}  // namespace zorvik::serial
