#pragma once
// Confirming a command, when ZORVIK_CONFIRM=1 asks for it: on the port the
// text goes out on, the radio is asked whether it did what the text asked.
// The line side is serial/query.h, the judging commands/confirmation.h; this
// is the sequence between them, within the bounds in serial/bounds.h.
//
//   Confirmer confirmer(port, values.report, family, text, line, clock);
//   confirmer.before_text();  // just before the text is sent
//   ... the text is sent, whole, keeping what was taken off the line meanwhile ...
//   const Confirmation result = confirmer.after_text(taken);

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "commands/confirmation.h"
#include "commands/radio_answer.h"
#include "serial/line_settings.h"
#include "serial/port.h"

namespace zorvik::run {

struct Confirmation {
  bool confirmed = false;
  std::string problem;  // when not confirmed: why, one line in a radio amateur's words
};

class Confirmer {
 public:
  // `report` is what the radio should report after `text`, the command's
  // text as it is sent, read as radios of `family` report it; `line` the
  // port's settings, from which the bounds are measured and which a message
  // for a radio that does not answer names. The bounds run on `clock`.
  Confirmer(serial::Port& port, commands::ExpectedReport report, commands::Family family,
            std::string_view text, const serial::LineSettings& line, clock::Clock& clock);

  // Starts the confirmation's one deadline (serial::confirm_bound_ms). For
  // a check that measures a step from the state before the text, asks
  // "IF;" first. Then throws away all the line holds until it is quiet, so
  // that nothing from before the text is taken for an answer after it.
  void before_text();

  // Once the whole text has left: waits for the line to be quiet (a "?;"
  // meanwhile, or in `taken`, the bytes taken off the line while the text
  // went out, is the radio refusing it; anything else, an echo of the text
  // included, is thrown away), then asks the check's query and judges its
  // answer, ending as soon as one is judged.
  //
  // After a text of several commands "ID;" follows an "IF;" query: a radio
  // in auto information sends IF frames of its own after each part, and
  // the last IF frame before the ID answer is the answer.
  //
  // Every query is asked at most query_attempts times, within its
  // answer_bound_ms and the whole bound. Answers are matched to queries in
  // order: an answer owed to an earlier query that timed out is thrown away
  // when it comes, never judged; the echo of a query is never its answer.
  Confirmation after_text(std::string_view taken = {});

  // Instead of a text: asks "IF;" on a quiet line, as for a confirmation,
  // and keeps what the answer says in `status` when it is a status that can
  // be read; otherwise says why not.
  Confirmation read_status(commands::RadioStatus& status);

  // Instead of a text: asks "ID;" on a quiet line, as for a confirmation,
  // and keeps the radio's answer in `answer`; otherwise says why not.
  Confirmation identify(std::string& answer);

  // Asked before each wait: once it says true, nothing more is asked or
  // waited for, and the confirmation ends unconfirmed. A run that holds
  // signals stops this way when one comes (run/signal_hold.h).
  void stop_when(std::function<bool()> stop) { stop_ = std::move(stop); }

 private:
  // Asks `query` until a frame answers it (true; `verdict_` holds what
  // `judge` made of it) or the attempts or the bound run out.
  // When `marked`, "ID;" follows the query, and the last answer before
  // its answer is the one judged.
  bool ask(const std::string& query,
           const std::function<commands::Verdict(const std::string&)>& judge, bool marked = false);
  // Throws away what the line holds until it is quiet; a frame that answers
  // the query asked last pays off an answer still owed (`stale_`), and
  // `seen` gets the others.
  // A frame begun and not yet ended is kept for what follows when
  // `keep_partial`, else dropped.
  void discard(const std::function<void(const std::string&)>& seen = {}, bool keep_partial = false);
  // Whether `frame` answers a query for `query` (a short answer such as
  // "?;" answers any).
  static bool answers(const std::string& query, const std::string& frame);
  int left() const;
  // Why nothing answered: no answer in time, or a stop before one came.
  Confirmation no_answer() const;
  Confirmation cannot_ask() const;

  serial::Port& port_;
  commands::ExpectedReport report_;
  commands::Family family_;
  bool several_commands_;
  serial::LineSettings line_;
  int confirm_bound_ms_;
  clock::Clock& clock_;
  clock::Deadline deadline_;
  commands::FrameReader frames_;
  std::optional<std::string> before_;
  bool before_unanswered_ = false;
  std::string last_query_;
  int stale_ = 0;  // answers owed to queries asked before the one being asked
  commands::Verdict verdict_;
  int unanswered_ms_ = 0;  // the bounds of the queries that got no answer
  std::string failure_;    // the port's reason when a query could not be made
  std::function<bool()> stop_;
  bool stopped_ = false;
  // Whether stop_ says to stop now (and from then on).
  bool stopping();
};

}  // namespace zorvik::run
