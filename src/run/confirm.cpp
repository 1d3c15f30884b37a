#include "run/confirm.h"

#include <algorithm>
#include <utility>

#include "serial/bounds.h"
#include "serial/query.h"

namespace zorvik::run {

namespace {

using commands::Outcome;
using commands::Verdict;

// Asked after a query whose answer cannot be told from frames the radio
// sends by itself: every radio answers it, after the query's answer.
constexpr char marker[] = "ID;";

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

Confirmer::Confirmer(serial::Port& port, commands::ExpectedReport report, commands::Family family,
                     std::string_view text, const serial::LineSettings& line, clock::Clock& clock)
    : port_(port),
      report_(std::move(report)),
      family_(family),
      several_commands_(commands_in(text) > 1),
      line_(line),
      confirm_bound_ms_(serial::confirm_bound_ms(line)),
      clock_(clock),
      deadline_(clock, confirm_bound_ms_) {}

int Confirmer::left() const { return deadline_.left_ms(); }

bool Confirmer::stopping() {
  if (!stopped_ && stop_ && stop_()) stopped_ = true;
  return stopped_;
}

bool Confirmer::answers(const std::string& query, const std::string& frame) {
  if (commands::short_answer(frame) != commands::ShortAnswer::none) return true;
  return !query.empty() && frame.size() > query.size() && frame.compare(0, 2, query, 0, 2) == 0;
}

void Confirmer::discard(const std::function<void(const std::string&)>& seen, bool keep_partial) {
  if (stopping()) return;
  const int bound = std::min(left(), serial::answer_bound_ms(line_, last_query_.size()));
  const serial::LineStatus status = serial::discard_until_quiet(
      port_, serial::quiet_ms(line_), clock::Deadline(clock_, bound), [&](std::string_view piece) {
        for (const std::string& frame : frames_.take(piece)) {
          if (stale_ > 0 && answers(last_query_, frame)) {
            --stale_;
          } else if (seen) {
            seen(frame);
          }
        }
      });
  if (status == serial::LineStatus::failed) failure_ = port_.failure().problem;
  if (!keep_partial) frames_ = commands::FrameReader();
}

bool Confirmer::ask(const std::string& query,
                    const std::function<Verdict(const std::string&)>& judge, bool marked) {
  int asked = 0;
  bool answered = false;
  std::optional<std::string> held;  // the last answer before the marker's
  const auto settle = [&](const std::string& frame) {
    Verdict v = judge(frame);
    if (v.outcome == Outcome::waiting) return false;
    verdict_ = std::move(v);
    return answered = true;
  };
  // True once `frame` is this query's answer; the answers still owed to
  // queries before it come first.
  const auto settles = [&](const std::string& frame) {
    if (marked && commands::short_answer(frame) == commands::ShortAnswer::none &&
        answers(marker, frame)) {
      // The radio answers in order: the last answer before this one was
      // the answer to the query.
      return held && settle(*held);
    }
    if (frame == query || !answers(query, frame)) return false;
    if (stale_ > 0) {
      --stale_;
      return false;
    }
    if (marked && commands::short_answer(frame) == commands::ShortAnswer::none) {
      held = frame;
      return false;
    }
    return settle(frame);
  };
  for (int attempt = 0; attempt < serial::query_attempts && failure_.empty(); ++attempt) {
    if (stopping()) break;
    if (attempt > 0) {
      // Before asking again: an answer to the attempt before, late, is as
      // good as one to this (it shows the same state); anything else is
      // thrown away.
      discard(
          [&](const std::string& frame) {
            if (!answered) settles(frame);
          },
          true);
      if (answered || !failure_.empty()) break;
    }
    const int bound = std::min(left(), serial::answer_bound_ms(line_, query.size()));
    if (bound == 0) break;
    const clock::Deadline deadline(clock_, bound);
    last_query_ = query;
    ++asked;
    const serial::LineStatus status =
        port_.ask(marked ? query + marker : query, deadline, [&](std::string_view piece) {
          for (const std::string& frame : frames_.take(piece)) {
            if (settles(frame)) return true;
          }
          return false;
        });
    if (status == serial::LineStatus::failed) failure_ = port_.failure().problem;
    if (answered || !failure_.empty()) break;
    unanswered_ms_ += bound;
  }
  // The attempts whose answers did not come yet may still send them, after
  // what follows: they are owed, and thrown away when they come.
  stale_ += answered ? asked - 1 : asked;
  return answered;
}

void Confirmer::before_text() {
  deadline_ = clock::Deadline(clock_, confirm_bound_ms_);
  // Whatever is waiting (a frame of the radio's own, an answer to an
  // earlier run, a backlog of any size) is not the answer to a query.
  discard();
  if (commands::wants_before(report_) && failure_.empty()) {
    const bool answered = ask("IF;", [&](const std::string& frame) -> Verdict {
      // "?;": the radio does not tell; the check does without.
      if (commands::short_answer(frame) == commands::ShortAnswer::none) before_ = frame;
      return {Outcome::answered, ""};
    });
    // Without the state before, the state after shows nothing.
    before_unanswered_ = !answered;
    if (failure_.empty()) discard();
  }
}

Confirmation Confirmer::after_text(std::string_view taken) {
  if (!failure_.empty()) return cannot_ask();
  if (before_unanswered_) return no_answer();
  // A "?;" (or "E;", "O;", "N;") while the text went out or just after it
  // is the radio refusing (a part of) it; anything else from then (an echo
  // of the text, frames of the radio's own showing the state part-way) is
  // thrown away.
  commands::ShortAnswer refused = commands::ShortAnswer::none;
  const auto refusal = [&](const std::string& frame) {
    const commands::ShortAnswer answer = commands::short_answer(frame);
    if (answer != commands::ShortAnswer::none && refused == commands::ShortAnswer::none) {
      refused = answer;
    }
  };
  for (const std::string& frame : frames_.take(taken)) {
    if (stale_ > 0 && answers(last_query_, frame)) {
      --stale_;
    } else {
      refusal(frame);
    }
  }
  discard(refusal);
  if (!failure_.empty()) return cannot_ask();
  if (refused != commands::ShortAnswer::none) {
    return {false, commands::short_answer_message(refused)};
  }
  // After a text of several commands a radio in auto information sends an
  // IF frame of its own after each, which an IF answer cannot be told from:
  // "ID;" after the query marks where its answer ends.
  const bool marked = several_commands_ && report_.query == commands::Query::status;
  const bool answered = ask(
      std::string(commands::query_text(report_.query)),
      [&](const std::string& frame) { return commands::judge(report_, family_, frame, before_); },
      marked);
  if (!failure_.empty()) return cannot_ask();
  if (!answered) return no_answer();
  switch (verdict_.outcome) {
    case Outcome::confirmed:
    case Outcome::answered:
      return {true, {}};
    case Outcome::waiting:
    case Outcome::refused:
    case Outcome::differs:
    case Outcome::unreadable:
      break;
  }
  return {false, verdict_.message};
}

Confirmation Confirmer::read_status(commands::RadioStatus& status) {
  deadline_ = clock::Deadline(clock_, confirm_bound_ms_);
  discard();
  if (!failure_.empty()) return cannot_ask();
  const bool answered = ask("IF;", [&](const std::string& answer) -> Verdict {
    if (commands::short_answer(answer) != commands::ShortAnswer::none) {
      return {Outcome::refused, "the radio refused the query"};
    }
    const std::optional<commands::RadioStatus> read = commands::read_status(answer, family_);
    if (!read) return {Outcome::unreadable, commands::unreadable_message(answer)};
    status = *read;
    return {Outcome::answered, ""};
  });
  if (!failure_.empty()) return cannot_ask();
  if (!answered) return no_answer();
  if (verdict_.outcome != Outcome::answered) return {false, verdict_.message};
  return {true, {}};
}

Confirmation Confirmer::identify(std::string& answer) {
  deadline_ = clock::Deadline(clock_, confirm_bound_ms_);
  discard();
  if (!failure_.empty()) return cannot_ask();
  const bool answered = ask("ID;", [&](const std::string& frame) -> Verdict {
    if (commands::short_answer(frame) != commands::ShortAnswer::none) {
      return {Outcome::refused, "the radio refused the query"};
    }
    answer = frame;
    return {Outcome::answered, ""};
  });
  if (!failure_.empty()) return cannot_ask();
  if (!answered) return no_answer();
  if (verdict_.outcome != Outcome::answered) return {false, verdict_.message};
  return {true, {}};
}

Confirmation Confirmer::no_answer() const {
  if (stopped_) return {false, "a signal came before the radio answered; nothing more was asked"};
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
