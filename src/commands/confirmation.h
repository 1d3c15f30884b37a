#pragma once
// Whether the radio did what a command's text asked. After the text is sent
// the radio is asked one query ("FA;", "FB;", "IF;", or "ID;" for a command
// that leaves no state to read), and each frame that comes back is judged
// against what the text should have done. For the commands that change
// something relative to where the radio was (the dial and RIT/XIT offset
// steps) the radio's IF answer from before the text was sent is compared
// too. An answer to the query that cannot be read is never a confirmation.
// This is the pure part: no line is read or written.
//
// How a caller uses it:
//   1. check = check_for(report), the report carried beside the text
//   2. if check.before_wanted: send "IF;" and keep the first frame for which
//      is_status_answer() is true as `before` (none if "?;" or nothing came).
//   3. send the text, then check.query; feed the frames from a FrameReader
//      that answer it to judge() until its outcome is no longer
//      Outcome::waiting.
// judge() cannot tell an IF answer from an IF frame a radio in auto
// information sends by itself: which frame answers the query is for the
// caller to know (run/confirm.h).

#include <optional>
#include <string>
#include <string_view>

#include "commands/expected_report.h"

namespace zorvik::commands {

// What the report says when the radio answered "?;".
inline constexpr std::string_view refused_reason = "the radio refused the command";

struct Check {
  std::string query = "ID;";   // "ID;", "IF;", "FA;" or "FB;"
  bool before_wanted = false;  // send "IF;" before the text, for Step
  Expected expected;
  Step step = Step::none;
};

// The check for a text whose builder or table entry said the radio should
// report `report` after it.
Check check_for(const ExpectedReport& report);

enum class Outcome {
  waiting,     // the frame is not the answer (an IF frame of the radio's own
               // while waiting for FA/FB, an echo of the query): read on
  confirmed,   // the answer shows what the text should have done
  answered,    // the radio answered, but there was nothing in the answer to
               // compare (an ID answer, a step while scanning, no before)
  refused,     // the radio answered "?;"
  differs,     // the answer shows something else; `message` says what
  unreadable,  // the answer to the query is in no form that can be read
};

struct Verdict {
  Outcome outcome = Outcome::waiting;
  std::string message;  // one line, for refused, differs and unreadable
};

// The verdict on one frame (with its ";") that came after the text was sent.
// `before` is the IF answer from before the text, when the check wanted one
// and the radio gave it.
Verdict judge(const Check& check, std::string_view frame,
              const std::optional<std::string>& before = std::nullopt);

// The message for an answer `frame` that cannot be read, quoting it escaped.
std::string unreadable_message(std::string_view frame);

}  // namespace zorvik::commands
