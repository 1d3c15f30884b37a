// Holding a device at both levels, on a fake clock: whichever level another
// run holds, the wait ends at the deadline with busy, in no real time; a
// device held by this run keeps every other description out at both.

#include "serial/posix_device_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "clock/fake_clock.h"
#include "pseudo_terminal.h"
#include "serial/bounds.h"
#include "serial/posix_device_facts.h"

namespace zorvik::serial {
namespace {

// The lock file another run of this device's number meets.
std::string lock_file_of(dev_t number) {
  const std::string name = "zorvik-dev-" + device_number_name(number) + ".lock";
  for (const char* dir : {"/run/lock", "/tmp"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), F_OK) == 0) return path;
  }
  return {};
}

bool locked_by_another(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    ::flock(fd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

TEST(PosixDeviceLock, EitherLevelHeldByAnotherIsWaitedForUntilTheDeadline) {
  enum class Held { nothing, lock_file, device };
  const struct {
    const char* what;
    Held held;
  } cases[] = {
      {"nothing held", Held::nothing},
      {"the number's lock file held", Held::lock_file},
      {"the device held", Held::device},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::PseudoTerminal radio;
    Descriptor fd(::open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    dev_t number{};
    ASSERT_TRUE(device_number(fd.get(), true, number));
    clock::FakeClock clock;
    Descriptor other;
    if (c.held == Held::device) {
      other = Descriptor(::open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
      ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
    }
    if (c.held == Held::lock_file) {
      // Made by a first hold, then taken over by another description.
      Result<Descriptor> first = hold_device(fd.get(), number, clock::Deadline(clock, 0));
      ASSERT_TRUE(first) << first.problem();
      ::flock(fd.get(), LOCK_UN);
      first->reset();
      other = Descriptor(::open(lock_file_of(number).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
    }
    const clock::Deadline deadline(clock, lock_wait_ms);
    Result<Descriptor> held = hold_device(fd.get(), number, deadline);
    if (c.held == Held::nothing) {
      ASSERT_TRUE(held) << held.problem();
      EXPECT_EQ(clock.now, 0);
      ASSERT_TRUE(*held);
      Descriptor device(::open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
      EXPECT_TRUE(locked_by_another(device.get()));
      Descriptor lock_file(::open(lock_file_of(number).c_str(), O_RDONLY | O_CLOEXEC));
      EXPECT_TRUE(locked_by_another(lock_file.get()));
    } else {
      ASSERT_FALSE(held);
      EXPECT_EQ(held.problem(), "busy: another program is using the port");
      EXPECT_EQ(clock.now, lock_wait_ms);
    }
    const std::string path = lock_file_of(number);
    if (!path.empty()) ::unlink(path.c_str());
  }
}

}  // namespace
}  // namespace zorvik::serial
