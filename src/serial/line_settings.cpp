#include "serial/line_settings.h"

#include "numbers/characters.h"

namespace zorvik::serial {

int bits_per_character(const LineSettings& line) {
  return 1 + line.data_bits + (line.parity == Parity::none ? 0 : 1) + line.stop_bits;
}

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
  if (data < '5' || data > '8') return false;
  const std::optional<Parity> p = parity_of(parity);
  if (!p) return false;
  if (stop != '1' && stop != '2') return false;
  line.data_bits = data - '0';
  line.parity = *p;
  line.stop_bits = stop - '0';
  return true;
}

// One option into `line`; false when it is unknown or says again what an
// earlier one said.
bool read_option(std::string_view option, LineSettings& line) {
  if (numbers::same_without_case(option, "rtscts")) {
    if (line.rtscts) return false;
    line.rtscts = true;
    return true;
  }
  ModemLine* target = nullptr;
  if (numbers::starts_without_case(option, "dtr=")) target = &line.dtr;
  if (numbers::starts_without_case(option, "rts=")) target = &line.rts;
  if (target == nullptr || *target != ModemLine::keep) return false;
  const std::string_view level = option.substr(4);
  if (numbers::same_without_case(level, "on")) {
    *target = ModemLine::on;
  } else if (numbers::same_without_case(level, "off")) {
    *target = ModemLine::off;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string describe_with_options(const LineSettings& line) {
  std::string text = describe(line);
  if (line.rtscts) text += ",rtscts";
  if (line.dtr != ModemLine::keep) text += line.dtr == ModemLine::on ? ",dtr=on" : ",dtr=off";
  if (line.rts != ModemLine::keep) text += line.rts == ModemLine::on ? ",rts=on" : ",rts=off";
  return text;
}

std::optional<LineSettings> parse_line_settings(std::string_view text) {
  LineSettings line;
  std::size_t comma = text.find(',');
  std::string_view speed = text.substr(0, comma);
  // ser2net's form: the frame right after the speed, parity first.
  bool framed = false;
  if (speed.size() > 3 && parity_of(speed[speed.size() - 3])) {
    if (!read_frame(speed[speed.size() - 2], speed[speed.size() - 3], speed.back(), line)) {
      return std::nullopt;
    }
    speed.remove_suffix(3);
    framed = true;
  }
  // Up to seven digits: more than any serial driver offers, and no overflow.
  if (speed.empty() || speed.size() > 7 || speed.front() == '0') return std::nullopt;
  long value = 0;
  for (const char c : speed) {
    if (!numbers::is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  line.speed = value;

  bool first = true;
  while (comma != std::string_view::npos) {
    const std::size_t start = comma + 1;
    comma = text.find(',', start);
    const std::string_view field = text.substr(start, comma - start);
    // The frame, when the speed had none, comes first; every other field
    // is an option.
    if (first && !framed && field.size() == 3 && numbers::is_digit(field[0])) {
      if (!read_frame(field[0], field[1], field[2], line)) return std::nullopt;
    } else if (!read_option(field, line)) {
      return std::nullopt;
    }
    first = false;
  }
  if (line.rtscts && line.rts != ModemLine::keep) return std::nullopt;
  return line;
}

}  // namespace zorvik::serial
