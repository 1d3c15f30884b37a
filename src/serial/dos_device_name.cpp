#include "serial/dos_device_name.h"

#include <string>

#include "numbers/characters.h"

namespace zorvik::serial {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool is_dos_device_name(std::string_view path) {
  if (path.size() >= 4 && is_separator(path[0]) && is_separator(path[1]) && path[2] == '.' &&
      is_separator(path[3])) {
    return true;
  }
  // The last part of the name, less a drive ("C:nul"), an extension and a
  // colon after it ("NUL.txt", "COM1:"), and blanks Windows drops.
  std::string_view base = path;
  if (!base.empty() && base.back() == ':') base.remove_suffix(1);
  const std::size_t cut = base.find_last_of("\\/:");
  if (cut != std::string_view::npos) base.remove_prefix(cut + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string name = numbers::ascii_upper(base);
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" ||
      name == "CONOUT$") {
    return true;
  }
  return name.size() == 4 && (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
         name[3] >= '0' && name[3] <= '9';
}

}  // namespace zorvik::serial
