#include "run/leftover_warning.h"

#include "console/report_line.h"
#include "numbers/characters.h"
#include "numbers/conversions.h"

namespace zorvik::run {

namespace {

// `text` in quotes, only as long as the report shows it: a word of any
// length costs no more than its report.
std::string quoted(std::string_view text) { return "\"" + console::reportable(text) + "\""; }

// The number's own text: what was read, less the blanks before it.
std::string_view number_text(std::string_view word, std::size_t length) {
  std::size_t start = 0;
  while (start < length && numbers::is_blank(word[start])) ++start;
  return word.substr(start, length - start);
}

// The warning for `word` whose first `length` characters were read, shown
// as `value`; empty when nothing was left over.
std::string warning(std::string_view word, std::size_t length, std::string_view value) {
  const std::string_view rest = word.substr(length);
  if (length > 0 && rest.empty()) return {};
  std::string line = "warning: " + quoted(word) + " read as " + console::reportable(value);
  if (!rest.empty()) line += "; " + quoted(rest) + " ignored";
  return line;
}

}  // namespace

std::string leftover_warning(std::string_view word, const numbers::IntegerReading& reading) {
  return warning(word, reading.used, std::to_string(reading.value));
}

std::string leftover_warning(std::string_view word, const numbers::DecimalReading& reading) {
  if (reading.used == 0) return {};
  return warning(word, reading.used, number_text(word, reading.used));
}

}  // namespace zorvik::run
