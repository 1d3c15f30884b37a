// The POSIX serial service's waits, on a fake clock: a port another run
// holds is waited for as long as the README and the manual say (10 s), in
// no real time. What the program does on a real line is tested end to end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "clock/fake_clock.h"
#include "pseudo_terminal.h"
#include "serial/bounds.h"
#include "serial/open_port.h"
#include "serial/port.h"

namespace zorvik::serial {
namespace {

// The wait for a held port, as the program's documentation states it.
constexpr long long documented_lock_wait_ms = 10'000;

TEST(PosixSerialService, AHeldPortIsWaitedForTenSecondsOfTheClockAndNoLonger) {
  const struct {
    const char* what;
    long long let_go_at;  // fake time at which the holder closes; -1: never
    bool opens;
    long long ends_at;  // fake time at which the open returns
  } cases[] = {
      {"let go after the first try", lock_retry_ms, true, lock_retry_ms},
      {"let go at the last try in the bound", documented_lock_wait_ms - lock_retry_ms, true,
       documented_lock_wait_ms - lock_retry_ms},
      {"held past the bound", -1, false, documented_lock_wait_ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::PseudoTerminal radio;
    PortSettings settings;
    settings[1].device = radio.path();
    int holder = ::open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    clock::FakeClock clock;
    clock.on_sleep = [&](long long now) {
      if (holder >= 0 && c.let_go_at >= 0 && now >= c.let_go_at) {
        ::close(holder);
        holder = -1;
      }
    };
    auto service = make_host_serial_service(clock);
    Result<OpenPort> opened = open_port(1, settings, *service);
    EXPECT_EQ(clock.now, c.ends_at);
    for (const long slept : clock.sleeps) EXPECT_EQ(slept, lock_retry_ms);
    if (c.opens) {
      ASSERT_TRUE(opened) << opened.problem();
      EXPECT_EQ(opened->port->write_byte(';', 100), LineStatus::done);
      opened->port.reset();
      EXPECT_EQ(radio.received(), ";");
    } else {
      EXPECT_FALSE(opened);
      EXPECT_EQ(opened.problem(),
                "COM1 (" + radio.path() + "): busy: another program is using the port");
    }
    if (holder >= 0) ::close(holder);
  }
}

}  // namespace
}  // namespace zorvik::serial
