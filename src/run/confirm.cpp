#include "run/confirm.h"

#include <algorithm>
#include <utility>

#include "serial/bounds.h"
#include "serial/query.h"

namespace zorvik::run {

namespace {

using commands::Outcome;
using commands::ShortAnswer;
using commands::Verdict;

// Asked after a query whose answer cannot be told from frames the radio
// sends by itself: every radio answers it, after the query's answer.
constexpr char marker[] = "ID;";
constexpr char identity_query[] = "ID;";
constexpr char status_query[] = "IF;";

// Read in pieces of at most this many bytes: more than any answer.
constexpr std::size_t piece_size = 256;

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

// Whether `frame` is of the kind that answers `query`: "FA00014111510;"
// for "FA;", longer than the query itself (its echo).
bool of_kind(const std::string& query, const std::string& frame) {
  return !query.empty() && frame.size() > query.size() && frame.compare(0, 2, query, 0, 2) == 0;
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

void Confirmer::note_failure(serial::LineStatus status) {
  if (status == serial::LineStatus::failed && !port_failure_) {
    port_failure_ = port_.failure();
    if (port_failure_->problem.empty()) port_failure_->problem = "the port failed";
  }
}

Confirmer::Hearing Confirmer::hear(const std::string& frame, std::size_t start) {
  Hearing hearing;
  const auto can_answer = [&](const Owed& owed) {
    return owed.read_before <= start && (!echoing_ || owed.echoed || owed.query.empty());
  };
  const auto answered = [&](std::deque<Owed>::iterator it, Heard heard) {
    hearing = {heard, *it};
    owed_.erase(owed_.begin(), it + 1);
    return hearing;
  };
  if (commands::short_answer(frame) != ShortAnswer::none) {
    // A short answer may be the reply to the text or to the query being
    // asked; one owed to an earlier query says nothing now.
    for (auto it = owed_.begin(); it != owed_.end(); ++it) {
      if (can_answer(*it) && (it->query.empty() || it->ask == asks_)) {
        hearing = {Heard::short_answer, *it};
        owed_.erase(it);
        return hearing;
      }
    }
    return hearing;
  }
  for (auto it = owed_.begin(); it != owed_.end(); ++it) {
    if (can_answer(*it) && of_kind(it->query, frame)) return answered(it, Heard::answer);
  }
  // The echo of a query is no answer, and pays nothing off: the line
  // echoes, and from now on an answer comes after its query's echo.
  for (Owed& owed : owed_) {
    if (!owed.echoed && owed.read_before <= start && frame == owed.query) {
      owed.echoed = true;
      echoing_ = true;
      hearing.heard = Heard::echo;
      break;
    }
  }
  return hearing;
}

void Confirmer::take(std::string_view bytes,
                     const std::function<void(const std::string&, std::size_t)>& on) {
  const std::size_t piece_start = received_;
  const bool began_before = frames_.holds_part();
  received_ += bytes.size();
  const std::vector<std::string> frames = frames_.take(bytes);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    on(frames[i], i == 0 && began_before ? part_start_ : piece_start);
  }
  if (frames_.holds_part() && (!began_before || !frames.empty())) part_start_ = piece_start;
}

void Confirmer::take_waiting(const std::function<void(const std::string&, std::size_t)>& on) {
  while (!port_failure_ && left() > 0) {
    std::string piece;
    const serial::LineStatus status = port_.read(piece, piece_size, 0);
    note_failure(status);
    if (status != serial::LineStatus::done) return;
    take(piece, on);
  }
}

void Confirmer::wait_quiet(int bound_ms) {
  if (stopping() || port_failure_) return;
  const auto pay_off = [&](const std::string& frame, std::size_t start) { hear(frame, start); };
  note_failure(serial::discard_until_quiet(port_, serial::quiet_ms(line_),
                                           clock::Deadline(clock_, std::min(left(), bound_ms)),
                                           [&](std::string_view piece) { take(piece, pay_off); }));
}

bool Confirmer::ask(const std::string& query,
                    const std::function<Verdict(const std::string&)>& judge, bool marked,
                    bool latest) {
  const int me = ++asks_;
  int attempt = 0;  // the attempts written so far
  unanswered_ms_ = 0;
  // Frames of the radio's own may be of the query's kind: the marker's
  // answer shows where the answer ends.
  marked = marked || (pushing_ && query != identity_query);
  bool answered = false;
  bool busy = false;  // a short answer to this query: ask again
  int short_answers = 0;
  std::string last_short;                     // the last short answer to this query
  std::optional<std::string> held;            // the last answer before the marker's
  std::size_t held_from = std::string::npos;  // where frames after the last query begin
  const auto settle = [&](const std::string& frame) {
    Verdict v = judge(frame);
    if (v.outcome == Outcome::waiting) return;
    verdict_ = std::move(v);
    answered = true;
  };
  const auto on = [&](const std::string& frame, std::size_t start) {
    if (answered) return;
    const Hearing hearing = hear(frame, start);
    switch (hearing.heard) {
      case Heard::echo:
        return;
      case Heard::passed_over:
        pushing_ = true;
        // In auto information an IF frame of the radio's own may come
        // after the answer: the last one before the marker's answer counts.
        if (marked && held && start >= held_from && of_kind(query, frame)) held = frame;
        return;
      case Heard::short_answer:
        if (hearing.owed.query.empty()) {
          if (reply_ == ShortAnswer::none) reply_ = commands::short_answer(frame);
        } else if (hearing.owed.ask == me) {
          ++short_answers;
          last_short = frame;
          busy = true;
        }
        return;
      case Heard::answer:
        // An answer owed to an earlier query is paid off, never judged.
        if (hearing.owed.ask != me || (latest && hearing.owed.attempt != attempt)) return;
        if (!marked) return settle(frame);
        if (hearing.owed.query != marker) {
          held = frame;
        } else if (held) {
          // The radio answers in order: the last answer before this one was
          // the answer to the query.
          settle(*held);
        }
        return;
    }
  };

  const int bound_each = serial::answer_bound_ms(line_, query.size());
  const clock::Deadline bound(clock_, std::min(left(), serial::query_attempts * bound_each));
  // However often the radio says it is busy, each time it is asked again
  // after a pause (bounds.h): no more often than the bound has room for.
  const int pause = std::max(serial::quiet_ms(line_), serial::busy_pause_ms);
  const int most_asked = serial::query_attempts * bound_each / std::max(1, pause) + 1;
  int timed_out = 0;
  for (int asked = 0; timed_out < serial::query_attempts && asked < most_asked; ++asked) {
    if (port_failure_ || stopping()) break;
    if (busy) {
      busy = false;
      note_failure(serial::discard_until_quiet(
          port_, pause, clock::Deadline(clock_, std::min({left(), bound.left_ms(), pause})),
          [&](std::string_view piece) { take(piece, on); }));
      if (answered || port_failure_ || stopping()) break;
    }
    // A frame whose first byte was read before the query was written is
    // not its answer: what is there now is taken first.
    take_waiting(on);
    if (answered || port_failure_) break;
    if (busy) continue;
    const int wait = std::min({left(), bound.left_ms(), bound_each});
    if (wait == 0) break;
    ++attempt;
    owed_.push_back({query, me, attempt, received_, false});
    if (marked) {
      owed_.push_back({marker, me, attempt, received_, false});
      held_from = received_;
      held.reset();
    }
    const serial::LineStatus status =
        port_.ask(marked ? query + marker : query, clock::Deadline(clock_, wait),
                  [&](std::string_view piece) {
                    take(piece, on);
                    return answered || busy;
                  });
    note_failure(status);
    if (answered || port_failure_) break;
    if (status == serial::LineStatus::timed_out && !busy) {
      ++timed_out;
      unanswered_ms_ += wait;
    }
  }
  refused_ = !answered && short_answers > 0;
  refusal_ = refused_ ? last_short : "";
  return answered;
}

void Confirmer::start_line() {
  deadline_ = clock::Deadline(clock_, confirm_bound_ms_);
  // Whatever is waiting (a frame of the radio's own, an answer to an
  // earlier run, a backlog of any size) is not the answer to a query, nor
  // is what follows it until the line is quiet.
  const auto pay_off = [&](const std::string& frame, std::size_t start) { hear(frame, start); };
  take_waiting(pay_off);
  if (received_ > 0) wait_quiet(serial::answer_bound_ms(line_, 3));
}

bool Confirmer::before_text(std::string_view known_identity) {
  start_line();
  if (port_failure_ || stopping()) return true;
  identity_ = std::string(known_identity);
  const bool identified =
      !identity_.empty() || ask(identity_query, [&](const std::string& frame) -> Verdict {
        identity_ = frame;
        return {Outcome::answered, ""};
      });
  if (identified) {
    const auto family = commands::family_for_identity(identity_);
    if (family && *family != family_) return false;
  }
  if (commands::wants_before(report_) && !port_failure_) {
    const bool answered = ask(status_query, [&](const std::string& frame) -> Verdict {
      before_ = frame;
      return {Outcome::answered, ""};
    });
    // Without the state before, the state after shows nothing; a radio
    // that will not tell it (only "?;") leaves the check without it.
    before_unanswered_ = !answered && !refused_;
    if (!answered && refused_) before_refusal_ = refusal_;
  }
  return true;
}

Confirmation Confirmer::after_text(std::string_view taken) {
  if (port_failure_) return cannot_ask();
  if (before_unanswered_) return no_answer();
  // A step is measured from the state before: without it, nothing the
  // radio answers after the text can show that the step was made.
  if (!before_refusal_.empty()) {
    return {
        false,
        "the radio would not tell its state before the text (it answered \"" + before_refusal_ +
            "\": " +
            std::string(commands::short_answer_meaning(commands::short_answer(before_refusal_))) +
            "), so the step cannot be measured"};
  }
  // The text is owed a reply only if it is refused: a "?;" (or "E;", "O;",
  // "N;") before the answer to the query after it is the radio's reply to
  // (a part of) the text. It is never sent again: the answer decides.
  owed_.push_back({"", 0, 0, received_, false});
  take(taken, [&](const std::string& frame, std::size_t start) {
    const Hearing hearing = hear(frame, start);
    if (hearing.heard == Heard::short_answer && hearing.owed.query.empty() &&
        reply_ == ShortAnswer::none) {
      reply_ = commands::short_answer(frame);
    }
  });
  // After a text of several commands a radio in auto information sends an
  // IF frame of its own after each, which an IF answer cannot be told from:
  // "ID;" after the query marks where its answer ends.
  const bool marked = several_commands_ && report_.query == commands::Query::status;
  const bool answered = ask(
      std::string(commands::query_text(report_.query)),
      [&](const std::string& frame) { return commands::judge(report_, family_, frame, before_); },
      marked);
  if (port_failure_) return cannot_ask();
  if (!answered) {
    if (reply_ != ShortAnswer::none) return {false, commands::short_answer_message(reply_)};
    if (refused_) return {false, commands::short_answer_message(commands::short_answer(refusal_))};
    return no_answer();
  }
  // Done despite the reply (a no-op, or a reply to a part that did not
  // matter) only when the answer shows what the text asked.
  if (verdict_.outcome == Outcome::confirmed) return {true, {}};
  if (reply_ != ShortAnswer::none) return {false, commands::short_answer_message(reply_)};
  if (verdict_.outcome == Outcome::answered) return {true, {}};
  return {false, verdict_.message};
}

Confirmation Confirmer::read_status(commands::RadioStatus& status) {
  start_line();
  if (port_failure_) return cannot_ask();
  const bool answered = ask(
      status_query,
      [&](const std::string& answer) -> Verdict {
        const std::optional<commands::RadioStatus> read = commands::read_status(answer, family_);
        if (!read) return {Outcome::unreadable, commands::unreadable_message(answer)};
        status = *read;
        return {Outcome::answered, ""};
      },
      false, true);
  if (port_failure_) return cannot_ask();
  if (!answered) return refused_ ? Confirmation{false, refusal_message()} : no_answer();
  if (verdict_.outcome != Outcome::answered) return {false, verdict_.message};
  return {true, {}};
}

Confirmation Confirmer::identify(std::string& answer) {
  start_line();
  if (port_failure_) return cannot_ask();
  const bool answered = ask(identity_query, [&](const std::string& frame) -> Verdict {
    answer = frame;
    return {Outcome::answered, ""};
  });
  if (port_failure_) return cannot_ask();
  if (!answered) return refused_ ? Confirmation{false, refusal_message()} : no_answer();
  return {true, {}};
}

std::string Confirmer::refusal_message() const {
  const ShortAnswer answer = commands::short_answer(refusal_);
  if (answer == ShortAnswer::refused_or_busy) return "the radio refused the query";
  return commands::short_answer_message(answer);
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

Confirmation Confirmer::cannot_ask() const {
  return {false, "cannot ask the radio: " + port_failure_->problem};
}

}  // namespace zorvik::run
