#include "run/confirm.h"

#include <utility>

#include "serial/bounds.h"
#include "serial/query.h"

namespace zorvik::run {

namespace {

using commands::Outcome;
using commands::Verdict;

// The commands in `text`: its pieces ended by ";" that are not empty.
int commands_in(std::string_view text) {
  int count = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(';', start)) != std::string_view::npos; start = end + 1) {
    if (end > start) ++count;
  }
  return count;
}

// 1000 ms as "1 s", 1500 as "1.5 s".
std::string seconds_text(int ms) {
  std::string text = std::to_string(ms / 1000);
  if (const int tenths = ms % 1000 / 100; tenths != 0) text += "." + std::to_string(tenths);
  return text + " s";
}

}  // namespace

ConfirmChoice confirm_choice(const char* value) { return switch_choice("ZORVIK_CONFIRM", value); }

Confirmer::Confirmer(serial::Port& port, commands::Check check, std::string_view text,
                     const serial::LineSettings& line, clock::Clock& clock)
    : port_(port),
      check_(std::move(check)),
      several_commands_(commands_in(text) > 1),
      line_(line),
      clock_(clock),
      deadline_(clock, serial::confirm_bound_ms) {}

int Confirmer::attempt_bound() const {
  const int left = deadline_.left_ms();
  return left < serial::answer_bound_ms ? left : serial::answer_bound_ms;
}

void Confirmer::before_text() {
  deadline_ = clock::Deadline(clock_, serial::confirm_bound_ms);
  if (check_.before_wanted) {
    bool answered = false;
    for (int attempt = 0; attempt < serial::query_attempts && !answered; ++attempt) {
      // Whatever is waiting (a frame of the radio's own, an answer to an
      // earlier run) is not the answer to this query.
      serial::drop_waiting(port_);
      frames_ = commands::FrameReader();
      const int bound = attempt_bound();
      const clock::Deadline deadline(clock_, bound);
      serial::LineStatus status = serial::send_query(port_, "IF;", deadline);
      if (status == serial::LineStatus::done) {
        status = serial::read_answer(port_, deadline, [&](std::string_view piece) {
          for (const std::string& frame : frames_.take(piece)) {
            // "?;": the radio does not tell; the check does without.
            if (frame == "?;") return answered = true;
            if (commands::is_status_answer(frame)) {
              before_ = frame;
              return answered = true;
            }
          }
          return false;
        });
      }
      if (status == serial::LineStatus::failed) {
        failure_ = port_.error();
        break;
      }
      if (!answered) unanswered_ms_ += bound;
    }
    // Its answer may yet come, after the text, and be taken for the answer
    // to the query after it: so no query follows.
    before_unanswered_ = !answered;
  }
  serial::drop_waiting(port_);
  frames_ = commands::FrameReader();
}

Confirmation Confirmer::after_text(std::string_view taken) {
  if (!failure_.empty()) return cannot_ask();
  if (before_unanswered_) return no_answer();
  // Nothing is dropped from here on: all that comes now came after the
  // text began, its "?;" when the radio refused a part of it, and frames of
  // the radio's own (auto information), which show the state after a part.
  // An answer late for the first query is as good as one to the second.
  std::optional<Verdict> verdict;
  std::optional<Verdict> held;
  // True once a frame in `piece` settles it.
  const auto settles = [&](std::string_view piece) {
    for (const std::string& frame : frames_.take(piece)) {
      Verdict v = commands::judge(check_, frame, before_);
      switch (v.outcome) {
        case Outcome::waiting:
          continue;
        case Outcome::answered:
        case Outcome::differs:
          // After a text of several commands, a radio in auto information
          // sends a frame after each one: an earlier frame shows the state
          // part-way. The last one before the bound runs out counts.
          if (several_commands_) {
            held = std::move(v);
            continue;
          }
          [[fallthrough]];
        case Outcome::confirmed:
        case Outcome::refused:
          verdict = std::move(v);
          return true;
      }
    }
    return false;
  };
  // A part refused while the rest of the text was still going out: its
  // "?;" came before any answer to the query could, and settles it. Other
  // frames then showed the state part-way at best, and a text of one
  // command had not yet been carried out at all.
  if (several_commands_) {
    for (const std::string& frame : frames_.take(taken)) {
      Verdict v = commands::judge(check_, frame, before_);
      if (v.outcome == Outcome::refused) return {false, std::move(v.message)};
    }
  }
  for (int attempt = 0; attempt < serial::query_attempts && !verdict; ++attempt) {
    const int bound = attempt_bound();
    if (bound == 0) break;
    const clock::Deadline deadline(clock_, bound);
    serial::LineStatus status = serial::send_query(port_, check_.query, deadline);
    if (status == serial::LineStatus::done) {
      status = serial::read_answer(port_, deadline, settles);
    }
    if (status == serial::LineStatus::failed) {
      failure_ = port_.error();
      return cannot_ask();
    }
    if (!verdict && held) verdict = held;
    if (!verdict) unanswered_ms_ += bound;
  }
  if (!verdict) return no_answer();
  switch (verdict->outcome) {
    case Outcome::confirmed:
    case Outcome::answered:
      return {true, {}};
    default:
      return {false, verdict->message};
  }
}

Confirmation Confirmer::no_answer() const {
  // "4800,8N1" as "4800 baud, 8N1".
  std::string settings = serial::describe(line_);
  if (const auto comma = settings.find(','); comma != std::string::npos) {
    settings.replace(comma, 1, " baud, ");
  }
  return {false, "the radio did not answer within " + seconds_text(unanswered_ms_) +
                     ": is it switched on and set to " + settings + "?"};
}

Confirmation Confirmer::cannot_ask() const { return {false, "cannot ask the radio: " + failure_}; }

}  // namespace zorvik::run
