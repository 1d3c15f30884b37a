/*
 * Checks Deadline's arithmetic on a fake clock moved by hand or by its own sleeps, and the host
 * clock with one short real sleep.
 */
#include "clock/clock.h"

#include <gtest/gtest.h>

#include "clock/fake_clock.h"

namespace zorvik::clock {
namespace {

TEST(Deadline, StartsAtItsBoundAndRunsDownToZeroNeverBelow) {
  FakeClock clock;
  clock.now = 5000;
  const Deadline deadline(clock, 300);
  EXPECT_EQ(deadline.left_ms(), 300);
  EXPECT_FALSE(deadline.passed());
  clock.now += 299;
  EXPECT_EQ(deadline.left_ms(), 1);
  clock.now += 1;
  EXPECT_EQ(deadline.left_ms(), 0);
  EXPECT_TRUE(deadline.passed());
  // The end is now 1000 ms in the past; the difference of -1000 is reported as 0.
  clock.now += 1000;
  EXPECT_EQ(deadline.left_ms(), 0);
  EXPECT_TRUE(Deadline(clock, 0).passed());
  EXPECT_TRUE(Deadline(clock, -20).passed());
}

TEST(Deadline, SleepsNoLongerThanWhatIsLeft) {
  FakeClock clock;
  const Deadline deadline(clock, 50);
  deadline.sleep_ms(20);
  deadline.sleep_ms(20);
  deadline.sleep_ms(20);
  // After 20 and 20 only 10 are left, so the third sleep is cut to 10; this one becomes 0, which
  // FakeClock does not record.
  deadline.sleep_ms(20);
  EXPECT_EQ(clock.sleeps, (std::vector<long>{20, 20, 10}));
  EXPECT_EQ(clock.now, 50);
}

TEST(HostClock, IsMonotonicAndASleepTakesAtLeastItsTime) {
  Clock& clock = host_clock();
  const long long start = clock.now_ms();
  clock.sleep_ms(20);
  const long long after = clock.now_ms();
  EXPECT_GE(after - start, 20);
  EXPECT_EQ(&clock, &host_clock()) << "one clock for the process";
}

}  // namespace
}  // namespace zorvik::clock
