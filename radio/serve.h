#pragma once
// The radio at work: reads commands from the port, responds to each (see
// responder.h), sends what it answers `answer_delay_ms` after the command
// (in order; what is still to be sent when the last client closes is
// dropped, as the port is closed), and logs one line per command on `log`.
// Runs until `stop_fd` becomes readable (the signal handler writes to it)
// or the port fails. Neither log ever holds it up: both are written only as
// their streams take it, and `notes` (the start-up line) is polled as well.
// A busy radio answers its first `busy_commands` commands "?;" and carries
// none of them out. With `push_every_ms`, while auto information is on and
// a client has written since the port last closed, the model's pushed frame
// (responder.h) goes out that often, unlogged.

#include <string>

#include "radio/log_output.h"
#include "radio/model.h"
#include "radio/pty_port.h"
#include "radio/radio_state.h"

namespace zorvik::radio {

struct Behaviour {
  bool off = false;
  int answer_delay_ms = 0;
  const Model* model = &default_model();
  bool deaf = false;
  std::string reject;  // every setting answered so and not carried out; "" = none
  std::string refusal = "?;";
  int busy_commands = 0;  // so many commands first answered "?;", not carried out
  int push_every_ms = 0;  // in auto information, a frame unasked this often; 0 = never
};

void serve(PtyPort& port, RadioState& state, int stop_fd, const Behaviour& behaviour,
           LogOutput& log, LogOutput& notes);

}  // namespace zorvik::radio
