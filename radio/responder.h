#pragma once
// What the radio does with each command that arrives, as it is set up: a
// radio switched off takes the command in and logs it, but neither carries
// it out nor answers. A radio switched on carries it out and answers as the
// interpreter says; in auto information mode (the state's
// auto_information, AI1) it also sends its IF frame unasked (the IF
// answer's layout) after each command that changes its state, and just
// before each answer to an FA, FB or MD query.

#include <string>

#include "radio/command_stream.h"
#include "radio/radio_state.h"

namespace zorvik::radio {

struct Response {
  std::string sent;  // what goes back on the line, in order; may be empty
  std::string log;   // the log line, without a line break
};

Response respond(RadioState& state, const Piece& piece, bool switched_off);

}  // namespace zorvik::radio
