#include "radio/responder.h"

#include "radio/transceiver.h"

namespace zorvik::radio {

namespace {

// The queries a client asks most, before whose answers a radio in auto
// information mode puts a frame of its own, so the client must skip it.
bool frame_first(const std::string& command) {
  return command == "FA" || command == "FB" || command == "MD";
}

}  // namespace

Response respond(RadioState& state, const Piece& piece, bool switched_off) {
  if (switched_off) {
    const Outcome off{Verdict::ignored, "", "the radio is off: not carried out, not answered"};
    return {"", log_line(piece.text, off)};
  }
  const RadioState before = state;
  const Outcome outcome = piece.overlong ? overlong_command() : apply_command(state, piece.text);
  Response response{outcome.reply, log_line(piece.text, outcome)};
  if (!state.auto_information) return response;
  if (outcome.verdict == Verdict::answered && frame_first(piece.text)) {
    const std::string frame = status_answer(state);
    response.sent = frame + response.sent;
    response.log += " (auto information " + frame + " first)";
  } else if (outcome.verdict == Verdict::done && !(before == state)) {
    const std::string frame = status_answer(state);
    response.sent += frame;
    response.log += " (auto information " + frame + ")";
  }
  return response;
}

}  // namespace zorvik::radio
