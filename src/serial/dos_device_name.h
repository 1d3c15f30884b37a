#pragma once
// Which names Windows takes as devices rather than files: a dry run may make
// a new file, never a device. Written for any host, so its tests run on both.

#include <string_view>

namespace zorvik::serial {

// True for a name in the device namespace ("\\.\COM12", "//./pipe/x") and
// for one whose last part is a reserved device name, in any case, with or
// without a colon or an extension: CON, PRN, AUX, NUL, COM0 to COM9, LPT0
// to LPT9 ("COM1", "nul:", "C:\logs\aux.txt", "CONIN$", "CONOUT$").
bool is_dos_device_name(std::string_view path);

}  // namespace zorvik::serial
