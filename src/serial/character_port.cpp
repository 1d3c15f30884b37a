#include "serial/character_port.h"

#include "serial/query.h"

namespace zorvik::serial {

namespace {

std::string timed_out_after(const clock::Deadline& deadline, const char* why) {
  return "timed out after " + std::to_string(deadline.bound_ms()) + " ms (" + why + ")";
}

}  // namespace

Delivery CharacterPort::send_text(std::string_view text, SendObserver& observer,
                                  const clock::Deadline& deadline) {
  failure_ = Failure{};
  const long character_ms = character_ms_;
  LineStatus status = LineStatus::done;
  bool whole = true;
  for (const char ch : text) {
    // However ready the port says it is, a character that could not leave
    // by the deadline is not written: the run may have been stopped, or the
    // system slow to let it write, and the radio must not get the rest of a
    // command late.
    const int left = status == LineStatus::done ? deadline.left_ms() : 0;
    if (status == LineStatus::done && left < character_ms) {
      status = LineStatus::timed_out;
      set_failure(FailureKind::timed_out,
                  timed_out_after(deadline, "the rest of the text would have left after it"));
    }
    if (status == LineStatus::done) {
      // The radio may have sent something; take it off the line so it is
      // not met later. Only one byte per character sent.
      std::uint8_t unwanted = 0;
      if (take_waiting(unwanted)) observer.received(static_cast<char>(unwanted));
      // A transmitter that never empties cannot take the character: that
      // is a time-out, like a write that finds no room.
      status = wait_ready(left);
      if (status == LineStatus::done) {
        status = write_byte(static_cast<std::uint8_t>(ch), deadline.left_ms());
      }
      if (status == LineStatus::timed_out) {
        set_failure(FailureKind::timed_out,
                    timed_out_after(deadline, "the port is not taking characters"));
      }
    }
    if (status == LineStatus::done) {
      observer.sent(ch);
    } else {
      whole = false;
      observer.not_sent(ch);
    }
  }
  // Everything written must have left before the text counts as sent.
  if (whole && !text.empty()) {
    const LineStatus drained = drain(deadline.left_ms());
    if (drained == LineStatus::timed_out ||
        (drained == LineStatus::failed && failure_.problem.empty())) {
      set_failure(FailureKind::timed_out,
                  "the output did not drain within " + std::to_string(deadline.bound_ms()) + " ms");
    }
    whole = drained == LineStatus::done;
  }
  return whole ? Delivery::whole : Delivery::cut;
}

LineStatus CharacterPort::ask(std::string_view query, const clock::Deadline& deadline,
                              const std::function<bool(std::string_view piece)>& take) {
  for (const char ch : query) {
    const LineStatus status = write_byte(static_cast<std::uint8_t>(ch), deadline.left_ms());
    if (status != LineStatus::done) return status;
  }
  const LineStatus drained = drain(deadline.left_ms());
  if (drained != LineStatus::done) return drained;
  return read_answer(*this, deadline, take);
}

}  // namespace zorvik::serial
