#pragma once
// A clock for tests: it stands still until something sleeps on it, and a
// sleep moves it on at once, so a bound of seconds passes in no real time.
// `on_sleep` runs after each sleep, with the time it has come to, to make
// something happen at a moment of the fake time (a holder letting go).
// A wait on a descriptor (poll) is real and does not move it: a bound that
// is spent in such a wait is tested with a fake that moves the clock
// itself (network_port_test.cpp's connection does).

#include <functional>
#include <vector>

#include "clock/clock.h"

namespace zorvik::clock {

class FakeClock final : public Clock {
 public:
  long long now_ms() override { return now; }

  void sleep_ms(long ms) override {
    if (ms <= 0) return;
    now += ms;
    sleeps.push_back(ms);
    if (on_sleep) on_sleep(now);
  }

  long long now = 0;
  std::vector<long> sleeps;  // each sleep's length, in order
  std::function<void(long long)> on_sleep;
};

}  // namespace zorvik::clock
