#include "serial/device_path.h"

#include <cstdlib>

namespace zorvik::serial {

std::string port_variable(int port) { return "ZORVIK_" + port_name(port); }

std::string port_name(int port) { return "COM" + std::to_string(port); }

std::optional<std::string> configured_device(int port) {
  const char* value = std::getenv(port_variable(port).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

}  // namespace zorvik::serial
