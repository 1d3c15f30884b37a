#pragma once
// Asking the radio on an open port: what it has sent unasked is dropped, a
// query is written, and what comes back is handed on as it arrives, every
// wait within its bound. What the answer means is for the caller.

#include <cstddef>
#include <functional>
#include <string_view>

#include "clock/clock.h"
#include "serial/port.h"

namespace zorvik::serial {

// Takes off and throws away the bytes from the radio waiting on the line,
// never waiting for more; returns how many there were. Stops after
// `most_dropped`, far more than a radio can have queued, so that a line
// that never stops talking cannot hold the run.
inline constexpr std::size_t most_dropped = 4096;
std::size_t drop_waiting(Port& port);

// Writes `query` and waits until it has left the host, all by `deadline`.
// `failed`: Port::error() says why.
LineStatus send_query(Port& port, std::string_view query, const clock::Deadline& deadline);

// Hands each piece the radio sends to `take` as it arrives, until `take`
// returns true (`done`) or `deadline` has passed (`timed_out`); `failed`
// when the port fails (Port::error() says why).
LineStatus read_answer(Port& port, const clock::Deadline& deadline,
                       const std::function<bool(std::string_view piece)>& take);

}  // namespace zorvik::serial
