#pragma once
// How a serial line is framed: its speed and the shape of each character.
// Every port is opened with one; the radio and the program must agree on it.

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::serial {

enum class Parity { none, even, odd };

struct LineSettings {
  long speed = 4800;  // bits per second
  int data_bits = 8;  // 5 to 8
  Parity parity = Parity::none;
  int stop_bits = 1;  // 1 or 2

  bool operator==(const LineSettings& other) const {
    return speed == other.speed && data_bits == other.data_bits && parity == other.parity &&
           stop_bits == other.stop_bits;
  }
};

// Bits one character takes on the wire: a start bit, the data bits, the
// parity bit if any, and the stop bits.
int bits_per_character(const LineSettings& line);

// How long `characters` take on the line, in milliseconds, rounded up.
long line_time_ms(std::size_t characters, const LineSettings& line);

// "4800,8N1": the form the line is written in by operators.
std::string describe(const LineSettings& line);

// Reads "SPEED" or "SPEED,FRAME" ("9600", "4800,8N2", "1200,7E1"): a speed
// in bits per second, data bits 5 to 8, parity N, E or O (either case), stop
// bits 1 or 2. A speed alone keeps 8N1. Nothing when the text is not one.
std::optional<LineSettings> parse_line_settings(std::string_view text);

}  // namespace zorvik::serial
