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

// A whole command must have left the host within the line's own time for
// it (each character's start, data, parity and stop bits at the line's
// speed) plus this margin: about 2 s for any text at 4800 baud, far more
// than a working line needs. A command that cannot go in time is cut where
// it stands, so the radio never gets the rest of it late and garbled.
inline constexpr int send_margin_ms = 2000;

// How long closing the port waits for the queued output to leave the host
// before it is discarded, so that closing never waits the system's own 30 s.
inline constexpr int drain_bound_ms = 2000;

// Confirming a command (ZORVIK_CONFIRM=1): each query to the radio ("IF;",
// "FA;", "FB;"), its sending included, waits at most this long for the
// answer. A TS-440 answers well within it: its longest answer, the
// 38-character IF frame, takes 80 ms on the line at 4800 baud.
inline constexpr int answer_bound_ms = 500;

// A query that got no answer in its bound is asked this many times in all:
// once more is enough for a character lost on the line.
inline constexpr int query_attempts = 2;

// The whole confirmation, before the text and after it, never waits longer
// than this: at most two queries (the state before the text, for the
// commands that step from it, and the state after), each asked at most
// twice. So a radio that never answers costs a run at most 2 s.
inline constexpr int confirm_bound_ms = 2 * query_attempts * answer_bound_ms;

}  // namespace zorvik::serial
