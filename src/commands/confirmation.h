#pragma once
// Whether the radio did what a command's text asked. After the text is sent
// the radio is asked the query its ExpectedReport names ("FA;", "FB;", "IF;",
// "LK;", "AC;", or "ID;" for a command that leaves nothing the radio
// reports), and each frame that comes back is judged against what the text
// should have done, read as the radio's family reports it. For the commands
// that change something relative to where the radio was (the dial and
// RIT/XIT offset steps) the radio's IF answer from before the text was sent
// is compared too. An answer to the query that cannot be read is never a
// confirmation. This is the pure part: no line is read or written.
//
// How a caller uses it, with the report carried beside the text:
//   1. if wants_before(report): send "IF;" and keep the first frame for
//      which is_status_answer() is true as `before` (none if "?;" or
//      nothing came).
//   2. send the text, then query_text(report.query); feed the frames from a
//      FrameReader that answer it to judge() until its outcome is no longer
//      Outcome::waiting.
// judge() cannot tell an IF answer from an IF frame a radio in auto
// information sends by itself: which frame answers the query is for the
// caller to know (run/confirm.h).

#include <optional>
#include <string>
#include <string_view>

#include "commands/expected_report.h"
#include "commands/radio_answer.h"
#include "commands/radio_family.h"

namespace zorvik::commands {

// What the report says when the radio answered "?;".
inline constexpr std::string_view refused_reason = "the radio refused the command";

// Whether the radio's IF answer from before the text is wanted: for a step.
inline bool wants_before(const ExpectedReport& report) { return report.step != Step::none; }

enum class Outcome {
  waiting,     // the frame is not the answer (an IF frame of the radio's own
               // while waiting for FA/FB, an echo of the query): read on
  confirmed,   // the answer shows what the text should have done
  answered,    // the radio answered, but there was nothing in the answer to
               // compare (an ID answer, a step while scanning, no before)
  refused,     // the radio answered "?;", "E;", "O;" or "N;"
  differs,     // the answer shows something else; `message` says what
  unreadable,  // the answer to the query is in no form that can be read
};

struct Verdict {
  Outcome outcome = Outcome::waiting;
  std::string message;  // one line, for refused, differs and unreadable
};

// The verdict on one frame (with its ";") that came after the text was sent,
// for a radio of `family`. `before` is the IF answer from before the text,
// when the report wanted one and the radio gave it.
Verdict judge(const ExpectedReport& report, Family family, std::string_view frame,
              const std::optional<std::string>& before = std::nullopt);

// The message for an answer `frame` that cannot be read, quoting it escaped.
std::string unreadable_message(std::string_view frame);

// The message for a short answer ("?;", "E;", "O;", "N;") to a command.
std::string short_answer_message(ShortAnswer answer);

}  // namespace zorvik::commands
