// The one place the program reads the time or sleeps.

#include "clock/clock.h"

#include <chrono>
#include <thread>

namespace zorvik::clock {

namespace {

class HostClock final : public Clock {
 public:
  long long now_ms() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // sleep_for goes on sleeping after a signal handler has run.
  void sleep_ms(long ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

}  // namespace

Clock& host_clock() {
  static HostClock clock;
  return clock;
}

}  // namespace zorvik::clock
