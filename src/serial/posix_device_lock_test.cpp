// Holding a device at both levels. Whichever level another run holds, the
// wait sleeps in the lock call: it ends as soon as the holder lets go, with
// no sleep of the clock's (no polling), or at the deadline with busy. The
// lock file taken before the open is the one kept, and one of another
// number is let go.

#include "serial/posix_device_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "clock/fake_clock.h"
#include "pseudo_terminal.h"
#include "serial/bounds.h"
#include "serial/posix_device_facts.h"

namespace zorvik::serial {
namespace {

// Whether another description than `held`'s can lock what `path` names
// now; for a lock file, the one of the device at `path`.
bool free_to_lock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  ::flock(fd, LOCK_UN);
  return true;
}

enum class Level { lock_file, device };

// Another run's hold on `level` of the device at `path`, until let go.
class OtherRun {
 public:
  OtherRun(const std::string& path, Level level) {
    clock::FakeClock clock;
    if (level == Level::lock_file) {
      Result<NumberLock> lock = lock_before_open(path, clock::Deadline(clock, 0));
      EXPECT_TRUE(lock && lock->fd) << lock.problem();
      if (lock) held_ = std::move(lock->fd);
    } else {
      held_ = Descriptor(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
      EXPECT_EQ(::flock(held_.get(), LOCK_EX), 0);
    }
  }
  void let_go() { held_.reset(); }

 private:
  Descriptor held_;
};

class PosixDeviceLock : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = Descriptor(::open(radio_.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(fd_);
    dev_t number{};
    ASSERT_TRUE(device_number(fd_.get(), true, number));
    number_ = number;
  }
  void TearDown() override {
    // The lock file of a number that is the test's own while its terminal is.
    const std::string name = "zorvik-dev-" + device_number_name(*number_) + ".lock";
    for (const char* dir : {"/run/lock/", "/tmp/"}) ::unlink((dir + name).c_str());
  }

  test_support::PseudoTerminal radio_;
  Descriptor fd_;
  std::optional<dev_t> number_;
};

TEST_F(PosixDeviceLock, EitherLevelLetGoWakesTheWaiterWithNoPolling) {
  for (const Level level : {Level::lock_file, Level::device}) {
    SCOPED_TRACE(level == Level::lock_file ? "lock file" : "device");
    OtherRun other(radio_.path(), level);
    clock::FakeClock clock;
    const clock::Deadline deadline(clock, lock_wait_ms);
    std::thread letting_go([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      other.let_go();
    });
    Result<NumberLock> early = lock_before_open(radio_.path(), deadline);
    ASSERT_TRUE(early) << early.problem();
    Result<Descriptor> held = hold_device(fd_.get(), number_, deadline, std::move(*early));
    letting_go.join();
    ASSERT_TRUE(held) << held.problem();
    EXPECT_TRUE(clock.sleeps.empty()) << "the wait polled";
    // Held at both levels: another description gets neither.
    Descriptor device(::open(radio_.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    EXPECT_FALSE(free_to_lock(device.get()));
    Result<NumberLock> second = lock_before_open(radio_.path(), clock::Deadline(clock, 0));
    EXPECT_EQ(second.problem(), "busy: another program is using the port");
    ::flock(fd_.get(), LOCK_UN);
  }
}

TEST_F(PosixDeviceLock, EitherLevelHeldPastTheDeadlineIsBusy) {
  constexpr int bound_ms = 200;
  for (const Level level : {Level::lock_file, Level::device}) {
    SCOPED_TRACE(level == Level::lock_file ? "lock file" : "device");
    OtherRun other(radio_.path(), level);
    // Measured on the run's own clock, in its whole milliseconds: a bound
    // starts at the millisecond it is made in, so in real time it may be up
    // to a millisecond short of bound_ms, and a finer clock would find that.
    clock::Clock& host = clock::host_clock();
    const long long start = host.now_ms();
    const clock::Deadline deadline(host, bound_ms);
    Result<NumberLock> early = lock_before_open(radio_.path(), deadline);
    Result<Descriptor> held = early ? hold_device(fd_.get(), number_, deadline, std::move(*early))
                                    : Result<Descriptor>(early.failure());
    EXPECT_GE(host.now_ms() - start, bound_ms);
    EXPECT_EQ(held.problem(), "busy: another program is using the port");
    EXPECT_EQ(held.failure().kind, FailureKind::busy);
  }
}

// The lock file taken before the open is kept when it is the device's
// (no second one is opened, which would wait for the first for ever);
// one of another number is let go before the device's is taken.
TEST_F(PosixDeviceLock, TheLockFileTakenBeforeTheOpenIsKeptOnlyWhenItIsTheDevices) {
  clock::FakeClock clock;
  const clock::Deadline deadline(clock, lock_wait_ms);
  test_support::PseudoTerminal other_radio;
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same ? "the device's own" : "another device's");
    Result<NumberLock> early = lock_before_open((same ? radio_ : other_radio).path(), deadline);
    ASSERT_TRUE(early && early->fd) << early.problem();
    Result<Descriptor> held = hold_device(fd_.get(), number_, deadline, std::move(*early));
    ASSERT_TRUE(held) << held.problem();
    Result<NumberLock> other = lock_before_open(other_radio.path(), clock::Deadline(clock, 0));
    EXPECT_TRUE(other) << "another device's lock file is still held: " << other.problem();
    Result<NumberLock> own = lock_before_open(radio_.path(), clock::Deadline(clock, 0));
    EXPECT_FALSE(own) << "the device's own lock file is not held";
    ::flock(fd_.get(), LOCK_UN);
  }
  struct stat st {};
  ASSERT_EQ(::stat(other_radio.path().c_str(), &st), 0);
  const std::string name = "zorvik-dev-" + device_number_name(st.st_rdev) + ".lock";
  for (const char* dir : {"/run/lock/", "/tmp/"}) ::unlink((dir + name).c_str());
}

}  // namespace
}  // namespace zorvik::serial
