#pragma once
// Which device a COM port number stands for, and the line it is set to,
// worked out from the settings before anything is opened. ZORVIK_COM<n>
// names the device for COM n (ZORVIK_COM1=/dev/serial/by-id/usb-..., or a
// network address, network_address.h); when it is not set each host has its
// own default name. ZORVIK_COM<n>_LINE gives the line ("9600" or
// "4800,8N2"); when it is not set the line is 4800 8N1.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "serial/line_settings.h"
#include "serial/network_address.h"
#include "serial/result.h"

namespace zorvik::serial {

// "ZORVIK_COM7" for port 7.
std::string port_variable(int port);

// "ZORVIK_COM7_LINE" for port 7.
std::string line_variable(int port);

// "COM7" for port 7.
std::string port_name(int port);

// What the settings say of one COM port, as they were given: each is absent
// when its variable is not set, and may be empty.
struct PortSetting {
  std::optional<std::string> device;  // ZORVIK_COMn
  std::optional<std::string> line;    // ZORVIK_COMn_LINE
};

// The ports the settings name, by number.
using PortSettings = std::map<int, PortSetting>;

// A COM port ready to be opened.
struct ResolvedPort {
  int number = 0;
  std::string device;     // a path, or a network name
  bool new_file = false;  // file:PATH: a file may be made at `device` when nothing is there
  std::optional<NetworkAddress> address;  // set when `device` is a network name
  LineSettings line;
  bool line_configured = false;  // `line` is the one ZORVIK_COMn_LINE gave

  // "COM1 (/dev/ttyUSB0)": the port as reports name it.
  std::string where() const;
};

// COM `number` as `settings` have it, with `default_device` when they name
// no device for it; or one whole line saying why it cannot be opened: a
// number below 1 names no port, a ZORVIK_COMn_LINE that is not a line opens
// nothing (sending at a guessed speed would only garble the command), a
// ZORVIK_COMn set but empty names no device (the user meant to name one, so
// no default is guessed), a network name must be an address, and file:
// must be followed by a path.
Result<ResolvedPort> resolve_port(int number, const PortSettings& settings,
                                  const std::string& default_device);

// The device would not take `port`'s line: "cannot set the line to
// ZORVIK_COM1_LINE=250000,8N1: " and the reason, naming the variable that
// asked for it; "cannot set the line up: " and the reason when none did.
std::string line_refused(const ResolvedPort& port, std::string_view reason);

// What asks for a new file when nothing is at the path after it.
inline constexpr std::string_view new_file_scheme = "file:";

// How this host names COM n's device when ZORVIK_COMn is not set, for the
// usage summary: "/dev/ttyS<n-1>" on POSIX, "\\.\COMn" on Windows. Each
// host's serial service defines it.
std::string_view default_device_pattern();

}  // namespace zorvik::serial
