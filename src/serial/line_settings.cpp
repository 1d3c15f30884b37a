#include "serial/line_settings.h"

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

std::optional<LineSettings> parse_line_settings(std::string_view text) {
  LineSettings line;
  const std::size_t comma = text.find(',');
  const std::string_view speed = text.substr(0, comma);
  // Up to seven digits: more than any serial driver offers, and no overflow.
  if (speed.empty() || speed.size() > 7 || speed.front() == '0') return std::nullopt;
  long value = 0;
  for (const char c : speed) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  line.speed = value;
  if (comma == std::string_view::npos) return line;

  const std::string_view frame = text.substr(comma + 1);
  if (frame.size() != 3) return std::nullopt;
  if (frame[0] < '5' || frame[0] > '8') return std::nullopt;
  line.data_bits = frame[0] - '0';
  switch (frame[1]) {
    case 'N':
    case 'n':
      line.parity = Parity::none;
      break;
    case 'E':
    case 'e':
      line.parity = Parity::even;
      break;
    case 'O':
    case 'o':
      line.parity = Parity::odd;
      break;
    default:
      return std::nullopt;
  }
  if (frame[2] != '1' && frame[2] != '2') return std::nullopt;
  line.stop_bits = frame[2] - '0';
  return line;
}

}  // namespace zorvik::serial
