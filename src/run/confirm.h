#pragma once
// Confirming a command, when ZORVIK_CONFIRM=1 asks for it: on the port the
// text goes out on, the radio is asked whether it did what the text asked.
// The line side is serial/query.h, the judging commands/confirmation.h; this
// is the sequence between them, within the bounds in serial/bounds.h.
//
//   Confirmer confirmer(port, commands::check_for(command, text), text, line, clock);
//   confirmer.before_text();  // just before the text is sent
//   ... the text is sent, whole, keeping what was taken off the line meanwhile ...
//   const Confirmation result = confirmer.after_text(taken);

#include <optional>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "commands/confirmation.h"
#include "commands/radio_answer.h"
#include "run/switch_settings.h"
#include "serial/line_settings.h"
#include "serial/port.h"

namespace zorvik::run {

// What ZORVIK_CONFIRM's value (null when it is not set) asks for, read as
// switch_choice reads an on-or-off setting: a value that is neither is
// refused.
using ConfirmChoice = SwitchChoice;
ConfirmChoice confirm_choice(const char* value);

struct Confirmation {
  bool confirmed = false;
  std::string problem;  // when not confirmed: why, one line in a radio amateur's words
};

class Confirmer {
 public:
  // `text` is the command's text as it is sent; `line` the port's settings,
  // which a message for a radio that does not answer names. The bounds run
  // on `clock`.
  Confirmer(serial::Port& port, commands::Check check, std::string_view text,
            const serial::LineSettings& line, clock::Clock& clock);

  // Starts the confirmation's one deadline (confirm_bound_ms). For a check
  // that measures a step from the state before the text, asks "IF;" first
  // (at most query_attempts times, answer_bound_ms each). Then drops all the
  // radio has sent so far, so that nothing from before the text is taken
  // for an answer after it.
  void before_text();

  // Once the whole text has left: asks the check's query (at most
  // query_attempts times, answer_bound_ms each) and judges every frame that
  // came since the text began to go out (`taken`: the bytes taken off the
  // line while it was sent), the answer and any frame of the radio's own,
  // until one settles it.
  Confirmation after_text(std::string_view taken = {});

 private:
  // One attempt's bound: answer_bound_ms, or what is left of the whole one.
  int attempt_bound() const;
  Confirmation no_answer() const;
  Confirmation cannot_ask() const;

  serial::Port& port_;
  commands::Check check_;
  bool several_commands_;
  serial::LineSettings line_;
  clock::Clock& clock_;
  clock::Deadline deadline_;
  commands::FrameReader frames_;
  std::optional<std::string> before_;
  bool before_unanswered_ = false;
  int unanswered_ms_ = 0;  // the bounds of the queries that got no answer
  std::string failure_;    // the port's reason when a query could not be made
};

}  // namespace zorvik::run
