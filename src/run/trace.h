#pragma once
// The byte trace ZORVIK_TRACE asks for: every byte sent to the radio and
// received from it, on standard error, one line per stretch of bytes in one
// direction (what one read brings ends its line), however long, with the
// milliseconds since the port was opened:
//
//   zorvik: trace 0 ms sent ";FA00014111510;FA;"
//   zorvik: trace 61 ms received "FA00014111510;"
//
// A byte that does not print is written as \xNN, a quote or backslash after
// a backslash. The port is used exactly as without the trace.

#include <memory>
#include <string>

#include "clock/clock.h"
#include "console/terminal.h"
#include "serial/port.h"

namespace zorvik::run {

// `port`, traced to `terminal`: the milliseconds are `clock`'s since now.
std::unique_ptr<serial::Port> traced_port(std::unique_ptr<serial::Port> port,
                                          console::Terminal& terminal, clock::Clock& clock);

}  // namespace zorvik::run
