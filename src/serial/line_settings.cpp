/*
 * Reads a line setting such as "9600,8N1,rtscts" into LineSettings, writes one back as text, and
 * works out how long characters take on the line. Reading goes from left to right, speed first,
 * and stops at the first field it refuses. The refusal carries a problem and the word at fault,
 * which line_problem later turns into a sentence for the user.
 */
#include "serial/line_settings.h"

#include "numbers/characters.h"
#include "numbers/digits.h"
#include "serial/bounds.h"

namespace zorvik::serial {

// The leading 1 is the start bit: 8N1 makes 10 bits a character, 8E1 or 8N2 makes 11.
int bits_per_character(const LineSettings& line) {
  return 1 + line.data_bits + (line.parity == Parity::none ? 0 : 1) + line.stop_bits;
}

// Rounded up, so that a wait built on it is not shorter than the characters need: one at 4800 8N1
// is 10 bits, (10000 + 4799) / 4800 = 3 ms for a true 2.08. A speed of zero or less gives 0
// instead of a division by zero.
long line_time_ms(std::size_t characters, const LineSettings& line) {
  if (line.speed <= 0) return 0;
  const long long bits = static_cast<long long>(characters) * bits_per_character(line);
  return static_cast<long>((bits * 1000 + line.speed - 1) / line.speed);
}

std::string describe(const LineSettings& line) {
  const char parity = line.parity == Parity::none ? 'N' : line.parity == Parity::even ? 'E' : 'O';
  return std::to_string(line.speed) + "," + std::to_string(line.data_bits) + parity +
         std::to_string(line.stop_bits);
}

namespace {

std::optional<Parity> parity_of(char c) {
  switch (c) {
    case 'N':
    case 'n':
      return Parity::none;
    case 'E':
    case 'e':
      return Parity::even;
    case 'O':
    case 'o':
      return Parity::odd;
    default:
      return std::nullopt;
  }
}

// Data bits, parity and stop bits, in that order or in ser2net's (parity
// first), into `line`.
bool read_frame(char data, char parity, char stop, LineSettings& line) {
  // Everything is checked before anything is stored, so a refused frame leaves `line` as it was.
  if (data < '5' || data > '8') return false;
  const std::optional<Parity> p = parity_of(parity);
  if (!p) return false;
  if (stop != '1' && stop != '2') return false;
  line.data_bits = data - '0';
  line.parity = *p;
  line.stop_bits = stop - '0';
  return true;
}

// One option into `line`; `none` when it is one this line did not have yet.
LineProblem read_option(std::string_view option, LineSettings& line) {
  if (numbers::same_without_case(option, "rtscts")) {
    if (line.rtscts) return LineProblem::given_twice;
    line.rtscts = true;
    return LineProblem::none;
  }
  ModemLine* target = nullptr;
  if (numbers::starts_without_case(option, "dtr=")) target = &line.dtr;
  if (numbers::starts_without_case(option, "rts=")) target = &line.rts;
  if (target == nullptr) return LineProblem::unknown_option;
  // `keep` doubles as "not given yet", which is how a second dtr= or rts= is noticed, even one
  // that repeats the same level.
  if (*target != ModemLine::keep) return LineProblem::given_twice;
  // Both prefixes are four characters long.
  const std::string_view level = option.substr(4);
  if (numbers::same_without_case(level, "on")) {
    *target = ModemLine::on;
  } else if (numbers::same_without_case(level, "off")) {
    *target = ModemLine::off;
  } else {
    return LineProblem::unknown_option;
  }
  return LineProblem::none;
}

// Whether `field` is written as a frame is: a digit and two more characters.
bool looks_like_frame(std::string_view field) {
  return field.size() == 3 && numbers::is_digit(field[0]);
}

LineReading refused(LineProblem problem, std::string_view word) {
  return {std::nullopt, problem, std::string(word)};
}

}  // namespace

// Writes the options in a fixed order and in the spelling read_option takes; a modem line left at
// `keep` is not mentioned.
std::string describe_with_options(const LineSettings& line) {
  std::string text = describe(line);
  if (line.rtscts) text += ",rtscts";
  if (line.dtr != ModemLine::keep) text += line.dtr == ModemLine::on ? ",dtr=on" : ",dtr=off";
  if (line.rts != ModemLine::keep) text += line.rts == ModemLine::on ? ",rts=on" : ",rts=off";
  return text;
}

LineReading read_line_settings(std::string_view text) {
  LineSettings line;
  std::size_t comma = text.find(',');
  std::string_view speed = text.substr(0, comma);
  // ser2net's form: the frame right after the speed, parity first.
  bool framed = false;
  // More than three characters are needed, so that some speed is left in front of the frame. In
  // "9600N81" the third from the end is N, which leaves 9600 and 8N1; in "9600" it is a digit, so
  // the whole is the speed.
  if (speed.size() > 3 && parity_of(speed[speed.size() - 3])) {
    if (!read_frame(speed[speed.size() - 2], speed[speed.size() - 3], speed.back(), line)) {
      return refused(LineProblem::not_a_frame, speed.substr(speed.size() - 3));
    }
    speed.remove_suffix(3);
    framed = true;
  }
  // Up to seven digits: more than any serial driver offers.
  const std::optional<long> value = numbers::digits_value(speed, 1, 9'999'999);
  // Reports the whole first field, with any frame already cut from `speed`, so the user sees what
  // was typed.
  if (!value) return refused(LineProblem::not_a_speed, text.substr(0, comma));
  if (*value < lowest_speed) return refused(LineProblem::too_slow, speed);
  line.speed = *value;

  bool first = true;
  std::string_view rts_word;  // the rts= option, for the line that refuses it beside rtscts
  // A comma at the very end still gives one more field, an empty one, which read_option refuses as
  // unknown.
  while (comma != std::string_view::npos) {
    const std::size_t start = comma + 1;
    comma = text.find(',', start);
    const std::string_view field = text.substr(start, comma - start);
    // The frame, when the speed had none, comes first; every other field
    // is an option.
    if (first && !framed && looks_like_frame(field)) {
      if (!read_frame(field[0], field[1], field[2], line)) {
        return refused(LineProblem::not_a_frame, field);
      }
      framed = true;
    } else if (looks_like_frame(field)) {
      // "9600,8N1,8N2" and "9600N81,8N1" give the frame twice; "9600,rtscts,8N1" gives it once,
      // but too late.
      return refused(framed ? LineProblem::given_twice : LineProblem::misplaced_frame, field);
    } else if (const LineProblem problem = read_option(field, line); problem != LineProblem::none) {
      return refused(problem, field);
    }
    if (numbers::starts_without_case(field, "rts=")) rts_word = field;
    // Checked after each field, so the pair is refused in either order; `rts_word` keeps the rts=
    // field to blame even when rtscts comes second.
    if (line.rtscts && line.rts != ModemLine::keep) {
      return refused(LineProblem::rts_with_rtscts, rts_word);
    }
    first = false;
  }
  return {line, LineProblem::none, {}};
}

std::string line_problem(const LineReading& reading) {
  const std::string word = "\"" + reading.word + "\"";
  switch (reading.problem) {
    case LineProblem::none:
      break;
    case LineProblem::not_a_speed:
      return word +
             " is not a speed: give SPEED or SPEED,FRAME, such as 9600 or 4800,8N2, and each "
             "option after a comma";
    case LineProblem::too_slow: {
      // The bound is shown in seconds with one decimal, cut and not rounded: 2950 ms would read
      // 2.9.
      constexpr int ms = signal_bound_ms - signal_margin_ms;
      return "the speed " + reading.word + " is below " + std::to_string(lowest_speed) +
             " baud, the slowest at which the longest text leaves within " +
             std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
    }
    case LineProblem::not_a_frame:
      return word +
             " is not a frame: give data bits 5 to 8, parity N, E or O and stop bits 1 or 2, "
             "such as 8N2";
    case LineProblem::misplaced_frame:
      return word + " is a frame: it goes right after the speed";
    case LineProblem::unknown_option:
      return reading.word.empty()
                 ? std::string("an option is empty: a comma too many")
                 : word +
                       " is not an option; the options are rtscts, dtr=on, dtr=off, rts=on "
                       "and rts=off";
    case LineProblem::given_twice: {
      // Names the option without its level, since the two may differ: "dtr=off" after "dtr=on" is
      // reported as dtr= given twice.
      const std::string what = looks_like_frame(reading.word) ? std::string("the frame")
                               : numbers::starts_without_case(reading.word, "dtr=") ? "dtr="
                               : numbers::starts_without_case(reading.word, "rts=") ? "rts="
                                                                                    : reading.word;
      return word + ": " + what + " is given twice";
    }
    case LineProblem::rts_with_rtscts:
      return word + " cannot go with rtscts, whose handshake drives RTS itself";
  }
  return {};
}

}  // namespace zorvik::serial
