/*
 * Builds a problem line in one pass over its bytes, and can trim a text beforehand to what that
 * pass would show; both functions count bytes since the last space against `longest_word`, so
 * their counting must stay in step.
 */
#include "console/report_line.h"

namespace zorvik::console {

namespace {

constexpr std::string_view cut_mark = "...";

// Unsigned matters: as a negative char, a UTF-8 byte such as 0xC3 would pass for a control
// character.
bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

void append_escaped(std::string& line, unsigned char c) {
  static constexpr char hex[] = "0123456789abcdef";
  switch (c) {
    case '\n':
      line += "\\n";
      return;
    case '\r':
      line += "\\r";
      return;
    case '\t':
      line += "\\t";
      return;
    default:
      line += "\\x";
      line += hex[c >> 4];
      line += hex[c & 0xF];
  }
}

}  // namespace

std::string report_line(std::string_view problem, LongWords long_words) {
  std::string line = "zorvik: ";
  std::size_t word = 0;  // characters of the current word so far
  for (const char ch : problem) {
    const auto c = static_cast<unsigned char>(ch);
    // Only a space ends a word; a tab or line break counts towards its length.
    if (c == ' ') {
      word = 0;
      line += ' ';
      continue;
    }
    ++word;
    // Input bytes are counted, not escapes: 100 ESC bytes all show, as 400 characters.
    if (long_words == LongWords::cut && word > longest_word) {
      if (word == longest_word + 1) line += cut_mark;
      continue;
    }
    if (control(c)) {
      append_escaped(line, c);
    } else {
      line += ch;
    }
  }
  line += '\n';
  return line;
}

std::string reportable(std::string_view text) {
  std::string kept;
  std::size_t word = 0;  // characters of the current word so far
  for (const char c : text) {
    word = c == ' ' ? 0 : word + 1;
    if (word <= longest_word + 1) kept += c;
  }
  return kept;
}

}  // namespace zorvik::console
