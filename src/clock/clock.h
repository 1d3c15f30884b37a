#pragma once
// The one clock every bounded wait of a run is measured on: monotonic, in
// milliseconds, so that a change of the system's time cannot stretch or cut
// a bound. It is handed in to whatever waits; tests hand in a FakeClock
// (fake_clock.h), on which waiting takes no real time.
//
//   const clock::Deadline deadline(clock, lock_wait_ms);  // start
//   while (!try_once() && !deadline.passed()) {           // check
//     clock.sleep_ms(lock_retry_ms);
//   }
//   ::poll(&p, 1, deadline.left_ms());                    // remaining

namespace zorvik::clock {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since some fixed point; never goes back.
  virtual long long now_ms() = 0;

  // Waits `ms` milliseconds (none when not positive), a signal's
  // interruption included.
  virtual void sleep_ms(long ms) = 0;
};

// The host's monotonic clock, for a real run.
Clock& host_clock();

// The end of a bound of `bound_ms` from the moment it is made (a bound
// below zero is none).
class Deadline {
 public:
  Deadline(Clock& clock, long long bound_ms)
      : clock_(&clock), bound_ms_(bound_ms > 0 ? bound_ms : 0), end_(clock.now_ms() + bound_ms_) {}

  // The bound it was made with, for a report of what ran out.
  long long bound_ms() const { return bound_ms_; }

  // Milliseconds left of it; never below zero.
  int left_ms() const {
    const long long left = end_ - clock_->now_ms();
    return left > 0 ? static_cast<int>(left) : 0;
  }

  bool passed() const { return left_ms() == 0; }

  // Sleeps `ms`, or what is left when that is less.
  void sleep_ms(long ms) const {
    const long left = left_ms();
    clock_->sleep_ms(ms < left ? ms : left);
  }

  Clock& clock() const { return *clock_; }

 private:
  Clock* clock_;
  long long bound_ms_;
  long long end_;
};

}  // namespace zorvik::clock
