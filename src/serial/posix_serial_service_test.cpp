// The POSIX serial service's wait for a port another run holds, at either
// level (the device's lock file, the device): it sleeps in the lock call
// and opens the port as soon as the holder lets go, with no sleep of the
// clock's (no polling). That the wait ends at its bound, as the README and
// the manual say (10 s), is tested end to end, in real time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "clock/fake_clock.h"
#include "pseudo_terminal.h"
#include "serial/fake_serial_service.h"
#include "serial/open_port.h"
#include "serial/port.h"
#include "serial/posix_device_facts.h"
#include "serial/posix_device_lock.h"

namespace zorvik::serial {
namespace {

TEST(PosixSerialService, AHeldPortIsOpenedAsSoonAsItIsLetGoWithNoPolling) {
  for (const bool lock_file : {true, false}) {
    SCOPED_TRACE(lock_file ? "its lock file held" : "the device held");
    test_support::PseudoTerminal radio;
    PortSettings settings;
    settings[1].device = radio.path();
    clock::FakeClock clock;
    Descriptor holder;
    if (lock_file) {
      Result<NumberLock> held = lock_before_open(radio.path(), clock::Deadline(clock, 0));
      ASSERT_TRUE(held && held->fd) << held.problem();
      holder = std::move(held->fd);
    } else {
      holder = Descriptor(::open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
      ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    }
    std::thread letting_go([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      holder.reset();
    });
    auto service = make_host_serial_service(clock);
    Result<OpenPort> opened = open_port(1, settings, *service);
    letting_go.join();
    ASSERT_TRUE(opened) << opened.problem();
    EXPECT_TRUE(clock.sleeps.empty()) << "the wait polled";
    SendRecord record;
    EXPECT_EQ(opened->port->send_text(";", record, clock::Deadline(clock, 100)), Delivery::whole);
    EXPECT_EQ(record.told, "+;");
    opened->port.reset();
    EXPECT_EQ(radio.received(), ";");
    struct stat st {};
    ASSERT_EQ(::stat(radio.path().c_str(), &st), 0);
    const std::string name = "zorvik-dev-" + device_number_name(st.st_rdev) + ".lock";
    for (const char* dir : {"/run/lock/", "/tmp/"}) ::unlink((dir + name).c_str());
  }
}

}  // namespace
}  // namespace zorvik::serial
