/*
 * Puts a run's warnings on the report and tells the caller whether the run may go on, which strict
 * mode denies once a line has been reported.
 */
#include "run/warnings.h"

#include "console/report_line.h"

namespace zorvik::run {

bool Warnings::warn(const std::string& line) {
  if (line.empty()) return true;
  terminal_.report(line);
  return !strict_;
}

std::string unused_words_warning(int command, std::size_t used,
                                 const std::vector<std::string_view>& unused) {
  if (unused.empty()) return {};
  std::string line = "warning: command " + std::to_string(command) + " uses ";
  // For `used` 0, 1 and 2 this reads "no words", "1 word" and "2 words".
  line +=
      used == 0 ? std::string("no words") : std::to_string(used) + (used == 1 ? " word" : " words");
  line += " after its number;";
  for (const std::string_view word : unused) line += " \"" + console::reportable(word) + "\"";
  return line + " ignored";
}

}  // namespace zorvik::run
