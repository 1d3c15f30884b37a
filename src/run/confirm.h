#pragma once
// Confirming a command, when ZORVIK_CONFIRM=1 asks for it: on the port the
// text goes out on, the radio is asked which radio it is and, once the text
// has gone, whether it did what the text asked. The line side is
// serial/query.h, the judging commands/confirmation.h; this is the sequence
// between them, within the bounds in serial/bounds.h.
//
//   Confirmer confirmer(port, values.report, family, text, line, clock);
//   if (!confirmer.before_text()) ... another family's radio: nothing is sent
//   ... the text is sent, whole, keeping what was taken off the line meanwhile ...
//   const Confirmation result = confirmer.after_text(taken);
//
// Only answers count. Every query written is owed an answer; the radio
// answers in order, so a frame answers the oldest query owed that it can
// answer: of its kind ("FA..." for "FA;"), written before the frame's first
// byte was read, and on a line that echoes (the echo of a query has come
// back) only once that query's echo has come; the queries before it will
// get no answer. An answer owed to a query before the one being asked is
// paid off when it comes and never judged. A short answer ("?;", "E;",
// "O;", "N;") is the reply to the text, while it is owed one, or to the
// query being asked. Anything else (a frame pushed by auto information, one
// begun before the query, an echo) is passed over as it comes.

#include <cstddef>
#include <deque>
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

  // Starts the confirmation's one deadline (serial::confirm_bound_ms).
  // Takes off what the line holds (and when it held anything, all that
  // follows until it is quiet), asks "ID;" and, for a check that measures a
  // step from the state before the text, "IF;". False when the radio's
  // identity names a family other than the one the confirmation judges
  // for: then nothing more is asked and the text must not be sent
  // (identity() is the answer). A radio that does not answer, or answers
  // with an identity no family has, is judged as the family set. A
  // `known_identity` (the answer that chose the family earlier in the run,
  // under "auto") is taken as the answer, and "ID;" is not asked again.
  bool before_text(std::string_view known_identity = {});

  // The radio's answer to "ID;" before the text ("ID019;"), or empty.
  const std::string& identity() const { return identity_; }

  // Once the whole text has left: asks the check's query at once and judges
  // its answer, ending as soon as one is judged. A "?;", "E;", "O;" or "N;"
  // to the text (meanwhile, or in `taken`, the bytes taken off the line
  // while the text went out) never sends it again: the answer decides, and
  // unless it shows what the text asked, the reply's meaning is the problem.
  //
  // After a text of several commands "ID;" follows an "IF;" query: a radio
  // in auto information sends IF frames of its own after each part, and
  // the last IF frame before the ID answer is the answer. So it does after
  // any query once the radio has sent a frame unasked while a query waited:
  // a frame it pushes may be of the query's kind.
  //
  // A query that gets no answer is asked again, query_attempts times in all
  // within its answer_bound_ms each; one answered "?;" (busy) is asked again
  // after busy_pause_ms, within the same bound, and within the whole bound.
  Confirmation after_text(std::string_view taken = {});

  // Instead of a text: asks "IF;" and keeps what the answer says in
  // `status` when it is a status that can be read; otherwise says why not.
  // An answer owed to an attempt before the last is never kept.
  Confirmation read_status(commands::RadioStatus& status);

  // Instead of a text: asks "ID;" and keeps the radio's answer in `answer`;
  // otherwise says why not.
  Confirmation identify(std::string& answer);

  // Asked before each wait: once it says true, nothing more is asked or
  // waited for, and the confirmation ends unconfirmed. A run that holds
  // signals stops this way when one comes (run/signal_hold.h).
  void stop_when(std::function<bool()> stop) { stop_ = std::move(stop); }

 private:
  // A query written and not yet answered, or the text (an empty `query`,
  // which only a short answer answers).
  struct Owed {
    std::string query;
    int ask = 0;              // which call of ask() wrote it
    int attempt = 0;          // and which of its attempts
    std::size_t read_before;  // bytes taken off the line when it was written
    bool echoed = false;      // its echo has come back
  };
  // What a frame turned out to be.
  enum class Heard { passed_over, echo, answer, short_answer };
  struct Hearing {
    Heard heard = Heard::passed_over;
    Owed owed;  // the query it answers
  };

  // The one place where frames are matched to what is owed: `frame`, whose
  // first byte was read after `start` bytes had been, answers the oldest
  // query owed that it can (see above), which is no longer owed, nor are
  // those before it.
  Hearing hear(const std::string& frame, std::size_t start);
  // The frames `bytes` complete, each with where it began, as hear() wants.
  void take(std::string_view bytes, const std::function<void(const std::string&, std::size_t)>& on);

  // Asks `query` until a frame answers it (true; `verdict_` holds what
  // `judge` made of it) or the attempts or the bound run out. When
  // `marked`, "ID;" follows the query, and the last answer before its
  // answer is the one judged.
  // When `latest`, only the answer to the attempt asked last counts (a
  // status to be printed is the one the radio has now).
  bool ask(const std::string& query,
           const std::function<commands::Verdict(const std::string&)>& judge, bool marked = false,
           bool latest = false);
  // Takes what the line holds now, without waiting.
  void take_waiting(const std::function<void(const std::string&, std::size_t)>& on);
  // Throws away what comes until the line has been quiet (bounds.h).
  void wait_quiet(int bound_ms);
  // Starts the deadline and takes off what the line holds, and when it
  // held anything, what follows until it is quiet.
  void start_line();
  int left() const;
  // Why nothing answered: no answer in time, or a stop before one came.
  Confirmation no_answer() const;
  Confirmation cannot_ask() const;
  void note_failure(serial::LineStatus status);

  serial::Port& port_;
  commands::ExpectedReport report_;
  commands::Family family_;
  bool several_commands_;
  serial::LineSettings line_;
  int confirm_bound_ms_;
  clock::Clock& clock_;
  clock::Deadline deadline_;
  commands::FrameReader frames_;
  std::size_t received_ = 0;    // bytes taken off the line so far
  std::size_t part_start_ = 0;  // where the frame begun and not ended began
  std::deque<Owed> owed_;       // oldest first
  int asks_ = 0;                // calls of ask() so far
  bool echoing_ = false;        // the line echoes what is sent
  bool pushing_ = false;        // the radio has sent a frame unasked while a query waited
  std::string identity_;
  std::optional<std::string> before_;
  bool before_unanswered_ = false;
  // The short answer the radio gave to every asking of the state before
  // ("?;", "E;", ...); empty when it told the state or did not answer.
  std::string before_refusal_;
  // The first short answer to the text, if any.
  commands::ShortAnswer reply_ = commands::ShortAnswer::none;
  bool refused_ = false;  // the last ask() heard only short answers
  std::string refusal_;   // the last of those short answers, when refused_
  // What the radio said to a query it answered only with short answers.
  std::string refusal_message() const;
  commands::Verdict verdict_;
  int unanswered_ms_ = 0;  // the bounds of the last query's attempts that got no answer
  // Why a query could not be made, once the port has failed.
  std::optional<serial::Failure> port_failure_;
  std::function<bool()> stop_;
  bool stopped_ = false;
  // Whether stop_ says to stop now (and from then on).
  bool stopping();
};

}  // namespace zorvik::run
