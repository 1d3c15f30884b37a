#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include "serial/posix_device_facts.h"

namespace zorvik::serial {
namespace {

// The lock file of a device is named by its number, so every run, of this
// build or another, must spell a number the same way the C library's
// major() and minor() read it, high bits included.
TEST(LinuxDeviceFacts, ADeviceNumberIsNamedByItsMajorAndMinor) {
  const struct {
    unsigned int major, minor;
  } cases[] = {{4, 64},
               {188, 0},
               {136, 3},
               {166, 255},
               {4095, 1048575},
               {4096, 256},
               {0xfffff000u, 0x12345u}};
  for (const auto& c : cases) {
    const dev_t device = makedev(c.major, c.minor);
    EXPECT_EQ(device_number_name(device),
              std::to_string(major(device)) + "-" + std::to_string(minor(device)));
    EXPECT_EQ(device_number_name(device), std::to_string(c.major) + "-" + std::to_string(c.minor));
  }
}

}  // namespace
}  // namespace zorvik::serial
