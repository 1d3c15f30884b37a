#pragma once
// Every bound on a wait at the port, in one place, each with its reason.
// When a bound runs out the operation reports `timed_out` and the run goes
// on to report it: nothing the radio or the system does can hold a run for
// longer than these add up to.

namespace zorvik::serial {

// How long a run waits for another run (or another program) to let go of
// the port, trying again every `lock_retry_ms`. A run that holds it lasts
// well under a second, so ten seconds means the holder is stuck or is an
// interactive session.
inline constexpr int lock_wait_ms = 10000;
inline constexpr int lock_retry_ms = 20;

// How long one character may wait for the transmitter to take it: some
// thousand character times at 4800 baud, far more than a working line needs.
inline constexpr int character_bound_ms = 2000;

// How long closing the port waits for the queued output to leave the host
// before it is discarded, so that closing never waits the system's own 30 s.
inline constexpr int drain_bound_ms = 2000;

}  // namespace zorvik::serial
