#pragma once
// The warnings of a run: a word with more in it than its number, words a
// command does not use, a ZORVIK_ variable zorvik does not know. Each is one
// line on the report. With ZORVIK_STRICT=1 a warning is a refusal: the run
// ends at once, sending nothing, with status 1.

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace zorvik::run {

// The line that follows the warning that ended a strict run.
inline constexpr std::string_view strict_refusal =
    "ZORVIK_STRICT=1 makes a warning a refusal; nothing sent to the radio";

class Warnings {
 public:
  Warnings(console::Terminal& terminal, bool strict) : terminal_(terminal), strict_(strict) {}

  // Reports `line` (nothing when it is empty). Returns false when the run
  // must now end, sending nothing: strict, and a warning was made. The
  // caller reports `strict_refusal`, or hands it on to whoever does.
  bool warn(const std::string& line);

 private:
  console::Terminal& terminal_;
  bool strict_;
};

// The warning for the command-line words after those command `command` uses
// (`used` of them after the command number), or "" when there are none:
//   warning: command 5 uses 1 word after its number; "510" ignored
std::string unused_words_warning(int command, std::size_t used,
                                 const std::vector<std::string_view>& unused);

}  // namespace zorvik::run
