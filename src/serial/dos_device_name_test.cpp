/*
 * Runs is_dos_device_name over a table of paths, devices first and then files, and prints the path
 * of a row that comes out wrong. Only the text is judged, so nothing named here has to exist.
 */
#include "serial/dos_device_name.h"

#include <gtest/gtest.h>

namespace zorvik::serial {
namespace {

// "C:\radio\com1 .txt" is cut to "com1 .txt", "com1 " and then "com1", a device; "COM10" has five
// characters where a numbered name must have four.
TEST(DosDeviceName, DevicesAndReservedNamesAreNotFiles) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"\\\\.\\COM1", true},
      {"\\\\.\\COM12", true},
      {"//./pipe/radio", true},
      {"COM1", true},
      {"com9", true},
      {"COM1:", true},
      {"LPT1", true},
      {"NUL", true},
      {"nul:", true},
      {"CON", true},
      {"AUX", true},
      {"PRN", true},
      {"CONOUT$", true},
      {"C:\\logs\\aux.txt", true},
      {"Z:\\tmp\\NUL.log", true},
      {"C:nul", true},
      {"nul ", true},
      {"C:\\radio\\com1 .txt", true},
      // Files.
      {"radio.txt", false},
      {"C:\\logs\\radio.txt", false},
      {"Z:\\tmp\\zorvik\\port", false},
      {"COM10", false},
      {"COM", false},
      {"COMX", false},
      {"console.txt", false},
      {"C:\\nul\\radio.txt", false},  // a folder of that name
      {"\\\\server\\share\\radio.txt", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_dos_device_name(c.path), c.device) << c.path;
  }
}

}  // namespace
}  // namespace zorvik::serial
