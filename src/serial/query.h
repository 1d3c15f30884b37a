#pragma once
// Asking the radio on an open port (Port::ask): the bounds of a query, what
// the line holds before a query thrown away, and what comes back handed on
// as it arrives, every wait within its bound. What the answer means is for
// the caller.

#include <cstddef>
#include <functional>
#include <string_view>

#include "clock/clock.h"
#include "serial/line_settings.h"
#include "serial/port.h"

namespace zorvik::serial {

// One query's bound on `line` (bounds.h): the radio's answer time plus the
// line time of `query_characters` and of the longest answer.
int answer_bound_ms(const LineSettings& line, std::size_t query_characters);

// How long the line must stay silent to count as quiet (bounds.h).
int quiet_ms(const LineSettings& line);

// The whole confirmation's bound on `line`: confirm_answer_bounds answer
// bounds of a three-character query.
int confirm_bound_ms(const LineSettings& line);

// Takes off everything the radio sends until nothing has come for
// `quiet_ms`, or `deadline` has passed, however much comes meanwhile; each
// piece is handed to `seen` (which may be empty) before it is thrown away.
// `failed` when the port fails (Port::failure() says why), else `done`.
LineStatus discard_until_quiet(Port& port, int quiet_ms, const clock::Deadline& deadline,
                               const std::function<void(std::string_view piece)>& seen = {});

// Hands each piece the radio sends to `take` as it arrives, until `take`
// returns true (`done`) or `deadline` has passed (`timed_out`); `failed`
// when the port fails (Port::failure() says why). A port's ask() reads
// its answer so, once the query has gone.
LineStatus read_answer(Port& port, const clock::Deadline& deadline,
                       const std::function<bool(std::string_view piece)>& take);

}  // namespace zorvik::serial
