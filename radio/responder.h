#pragma once
// What the radio does with each command that arrives, as it is set up: a
// radio switched off takes the command in and logs it, but neither carries
// it out nor answers. A deaf radio answers queries and refuses what it
// cannot parse, but carries out no setting; a rejecting one does the same
// and answers each setting with its `reject` answer. A radio switched on carries it
// out and answers as its model's interpreter says; in auto information
// mode (the state's auto_information, AI1) it also sends frames unasked
// after each command that changes its state: the IF answer's layout, or on
// later models FA, FB and MD (OM on the TS-990) frames for what they hold
// and IF for any other change; and an IF frame just before each answer to
// an FA, FB or MD query. A refusal is answered with `refusal` ("?;" unless
// set up otherwise; "" for silence).

#include <string>

#include "radio/command_stream.h"
#include "radio/model.h"
#include "radio/radio_state.h"

namespace zorvik::radio {

struct Response {
  std::string sent;  // what goes back on the line, in order; may be empty
  std::string log;   // the log line, without a line break
};

struct Conduct {
  bool switched_off = false;
  bool deaf = false;
  std::string reject;  // "" or the answer to every setting, which is then not carried out
  std::string refusal = "?;";
};

Response respond(RadioState& state, const Piece& piece, bool switched_off);

Response respond(RadioState& state, const Model& model, const Piece& piece, const Conduct& conduct);

// The answer of a busy radio: "?;", nothing carried out; the log line says
// how many more commands it will refuse so.
Response busy_response(const Piece& piece, int left);

// The frame a radio in auto information mode pushes now and then: its IF
// answer on the TS-440 (the IC-10 radios push IF frames only), the FA
// answer on later models.
std::string pushed_frame(const RadioState& state, const Model& model);

}  // namespace zorvik::radio
