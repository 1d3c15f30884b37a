#include "run/leftover_warning.h"

#include <optional>

#include "numbers/characters.h"
#include "numbers/conversions.h"

namespace zorvik::run {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The number's own text: what was read, less the blanks before it.
std::string_view number_text(std::string_view word, std::size_t length) {
  std::size_t start = 0;
  while (start < length && numbers::is_blank(word[start])) ++start;
  return word.substr(start, length - start);
}

}  // namespace

std::string leftover_warning(std::string_view word, WordReading reading) {
  std::optional<numbers::IntegerReading> integer;
  if (reading == WordReading::integer) integer = numbers::read_integer(word);
  const std::size_t length = integer ? integer->used : numbers::decimal_length(word);
  if (length == 0 && !integer) return {};
  const std::string_view rest = word.substr(length);
  if (length > 0 && rest.empty()) return {};
  const std::string value =
      integer ? std::to_string(integer->value) : std::string(number_text(word, length));
  std::string line = "warning: " + quoted(word) + " read as " + value;
  if (!rest.empty()) line += "; " + quoted(rest) + " ignored";
  return line;
}

}  // namespace zorvik::run
