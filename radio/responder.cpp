#include "radio/responder.h"

#include "radio/transceiver.h"

namespace zorvik::radio {

namespace {

bool same_channels(const Channel& a, const Channel& b) {
  return a.hz == b.hz && a.mode == b.mode && a.transmit_hz == b.transmit_hz &&
         a.transmit_mode == b.transmit_mode;
}

bool same_state(const RadioState& a, const RadioState& b) {
  if (a.vfo_a_hz != b.vfo_a_hz || a.vfo_b_hz != b.vfo_b_hz || a.function != b.function ||
      a.mode != b.mode || a.transmitting != b.transmitting || a.dial_locked != b.dial_locked ||
      a.rit != b.rit || a.xit != b.xit || a.offset_hz != b.offset_hz || a.split != b.split ||
      a.scanning != b.scanning || a.tunings != b.tunings || a.tuned_at_hz != b.tuned_at_hz ||
      a.auto_information != b.auto_information || a.channel != b.channel) {
    return false;
  }
  for (std::size_t n = 0; n < a.channels.size(); ++n) {
    if (!same_channels(a.channels[n], b.channels[n])) return false;
  }
  return true;
}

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
  } else if (outcome.verdict == Verdict::done && !same_state(before, state)) {
    const std::string frame = status_answer(state);
    response.sent += frame;
    response.log += " (auto information " + frame + ")";
  }
  return response;
}

}  // namespace zorvik::radio
