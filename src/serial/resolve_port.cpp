/*
 * Turns a COM number and the user's settings into a ResolvedPort, or into one line saying why not,
 * without opening anything. The checks run in a fixed order and the first problem found is the one
 * reported: the number, the line, an empty device, then what the device's prefix asks for. The
 * naming helpers build the words of those reports, so a report names the variable the user has to
 * change.
 */
#include "serial/resolve_port.h"

#include "serial/port_problems.h"

namespace zorvik::serial {

std::string port_variable(int port) { return "ZORVIK_" + port_name(port); }

std::string line_variable(int port) { return port_variable(port) + "_LINE"; }

std::string port_name(int port) { return "COM" + std::to_string(port); }

std::string ResolvedPort::where() const { return port_name(number) + " (" + device + ")"; }

Result<ResolvedPort> resolve_port(int number, const PortSettings& settings,
                                  const std::string& default_device) {
  // Below 1 no port is named, and no line is read for it.
  if (number < 1) return Failure{port_name(number) + " names no serial port"};
  // A port with no entry is treated as one with both variables unset.
  const auto found = settings.find(number);
  const PortSetting setting = found != settings.end() ? found->second : PortSetting{};
  ResolvedPort port;
  port.number = number;
  if (setting.line) {
    const std::string& value = *setting.line;
    const LineReading line = read_line_settings(value);
    // An empty value gets its own words, since quoting it would show the user nothing.
    if (!line.line && value.empty()) {
      return Failure{line_variable(number) +
                     " is set but empty: give SPEED or SPEED,FRAME, such as 9600 or "
                     "4800,8N2, or unset it for 4800,8N1"};
    }
    if (!line.line) {
      return Failure{line_variable(number) + "=" + value +
                     " is not a line setting: " + line_problem(line)};
    }
    port.line = *line.line;
    port.line_configured = true;
  }
  // Set but empty is an error; only an absent device falls through to the default below.
  if (setting.device && setting.device->empty()) {
    return Failure{port_variable(number) +
                   " is set but empty: name the device in it, or unset it for the default device"};
  }
  port.device = setting.device ? *setting.device : default_device;
  // Matches at the start only, and one prefix is taken off: `file:file:x` gives the path `file:x`,
  // while `./file:x` stays as it is.
  if (port.device.rfind(new_file_scheme, 0) == 0) {
    port.device.erase(0, new_file_scheme.size());
    port.new_file = true;
    if (port.device.empty()) {
      return Failure{port_variable(number) + "=" + std::string(new_file_scheme) +
                     " names no file: give file:PATH, such as file:/tmp/radio.txt"};
    }
    return port;
  }
  if (is_network_name(port.device)) {
    Result<NetworkAddress> address = parse_network_name(port.device);
    if (!address) {
      return Failure{at_port(port.where(), "not a network address: " + address.problem())};
    }
    port.address = *address;
  }
  return port;
}

std::string line_refused(const ResolvedPort& port, std::string_view reason) {
  // The default line came from no variable, so there is none to blame.
  if (!port.line_configured) return cannot_set_up(reason);
  return "cannot set the line to " + line_variable(port.number) + "=" +
         describe_with_options(port.line) + ": " + std::string(reason);
}

}  // namespace zorvik::serial
