#pragma once
// The radio at work: reads commands from the port, applies each to the
// state, answers on the line, and logs one line per command on `log`,
// flushed at once. Runs until `stop_fd` becomes readable (the signal
// handler writes to it) or the port fails.

#include <cstdio>

#include "radio/pty_port.h"
#include "radio/radio_state.h"

namespace zorvik::radio {

void serve(PtyPort& port, RadioState& state, int stop_fd, std::FILE* log);

}  // namespace zorvik::radio
