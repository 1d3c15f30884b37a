#include "radio/responder.h"

#include "radio/transceiver.h"

namespace zorvik::radio {

namespace {

// The queries a client asks most, before whose answers a radio in auto
// information mode puts a frame of its own, so the client must skip it.
bool frame_first(const std::string& command) {
  return command == "FA" || command == "FB" || command == "MD";
}

// What a later model pushes after a change: a frame for each of VFO A, VFO B
// and the mode that changed (Hamlib takes FA/FB answers nobody asked for as
// auto information, kenwood.c@8319dc5:687-694), and IF for anything else.
std::string later_frames(const RadioState& before, RadioState& state, const Model& model) {
  std::string frames;
  RadioState rest = state;
  auto ask = [&](const char* query) {
    RadioState copy = state;
    frames += apply_command(copy, model, query).reply;
  };
  if (before.vfo_a_hz != state.vfo_a_hz) ask("FA");
  if (before.vfo_b_hz != state.vfo_b_hz) ask("FB");
  if (before.mode != state.mode) ask(model.mode_form == ModeForm::om ? "OM0" : "MD");
  rest.vfo_a_hz = before.vfo_a_hz;
  rest.vfo_b_hz = before.vfo_b_hz;
  rest.mode = before.mode;
  if (!(rest == before) || frames.empty()) frames += status_answer(state, model);
  return frames;
}

}  // namespace

Response respond(RadioState& state, const Piece& piece, bool switched_off) {
  Conduct conduct;
  conduct.switched_off = switched_off;
  return respond(state, default_model(), piece, conduct);
}

Response respond(RadioState& state, const Model& model, const Piece& piece,
                 const Conduct& conduct) {
  if (conduct.switched_off) {
    const Outcome off{Verdict::ignored, "", "the radio is off: not carried out, not answered"};
    return {"", log_line(piece.text, off)};
  }
  const RadioState before = state;
  Outcome outcome = piece.overlong ? overlong_command() : apply_command(state, model, piece.text);
  if (conduct.deaf && outcome.verdict == Verdict::done) {
    state = before;
    outcome.effect = "deaf: taken, not carried out (" + outcome.effect + ")";
  }
  if (!conduct.reject.empty() && outcome.verdict == Verdict::done) {
    state = before;
    outcome = {Verdict::answered, conduct.reject,
               "rejected: not carried out (" + outcome.effect + "), answered " + conduct.reject};
  }
  if (outcome.verdict == Verdict::refused) outcome.reply = conduct.refusal;
  Response response{outcome.reply, log_line(piece.text, outcome)};
  if (outcome.verdict == Verdict::refused && conduct.refusal != "?;") {
    response.log +=
        conduct.refusal.empty() ? " (not answered)" : " (answered " + conduct.refusal + ")";
  }
  if (!state.auto_information) return response;
  if (outcome.verdict == Verdict::answered && frame_first(piece.text)) {
    const std::string frame = status_answer(state, model);
    response.sent = frame + response.sent;
    response.log += " (auto information " + frame + " first)";
  } else if (outcome.verdict == Verdict::done && !(before == state)) {
    const std::string frames = model.auto_information_other_frames
                                   ? later_frames(before, state, model)
                                   : status_answer(state, model);
    response.sent += frames;
    response.log += " (auto information " + frames + ")";
  }
  return response;
}

Response busy_response(const Piece& piece, int left) {
  const Outcome busy{Verdict::refused, "?;",
                     "busy: not carried out (" + std::to_string(left) + " more to refuse)"};
  return {"?;", log_line(piece.text, busy)};
}

std::string pushed_frame(const RadioState& state, const Model& model) {
  if (!model.auto_information_other_frames) return status_answer(state, model);
  RadioState copy = state;
  return apply_command(copy, model, "FA").reply;
}

}  // namespace zorvik::radio
