/*
 * Builds the names of a COM port's two environment variables from its number and reads the device
 * and the line from them. Both names grow from port_name, so reports and lookups spell a port
 * alike. Nothing is kept between calls: each lookup reads the environment again, and a refused
 * line comes back as the default settings with the problem beside them.
 */
#include "serial/device_path.h"

#include <cstdlib>

namespace zorvik::serial {

std::string port_variable(int port) { return "ZORVIK_" + port_name(port); }

std::string line_variable(int port) { return port_variable(port) + "_LINE"; }

std::string port_name(int port) { return "COM" + std::to_string(port); }

std::optional<std::string> configured_device(int port) {
  const char* value = std::getenv(port_variable(port).c_str());
  if (value == nullptr) return std::nullopt;
  // Copied at once, since getenv's pointer may not survive a later change to the environment.
  return std::string(value);
}

ConfiguredLine configured_line(int port) {
  const std::string name = line_variable(port);
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return {LineSettings{}, {}};
  if (const auto line = parse_line_settings(value)) return {*line, {}};
  // An empty value has its own report, as the general one would show nothing after the "=".
  if (*value == '\0') {
    return {LineSettings{}, name +
                                " is set but empty: give SPEED or SPEED,FRAME, such as 9600 or "
                                "4800,8N2, or unset it for 4800,8N1"};
  }
  return {LineSettings{},
          name + "=" + value +
              " is not a line setting: give SPEED or SPEED,FRAME, such as 9600 or 4800,8N2"};
}

std::string line_refused(int port, const LineSettings& line) {
  const std::string variable = line_variable(port);
  if (std::getenv(variable.c_str()) == nullptr) return "cannot set the line up: ";
  return "cannot set the line to " + variable + "=" + describe_with_options(line) + ": ";
}

std::string name_problem(int port) {
  if (port < 1) return port_name(port) + " names no serial port";
  const auto configured = configured_device(port);
  if (configured && configured->empty()) {
    return port_variable(port) +
           " is set but empty: name the device in it, or unset it for the default device";
  }
  return {};
}

}  // namespace zorvik::serial
