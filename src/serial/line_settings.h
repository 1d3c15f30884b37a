#pragma once
// How a serial line is framed: its speed and the shape of each character,
// and how its handshake and modem lines are wired. Every port is opened with
// one; the radio and the program must agree on it.

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::serial {

enum class Parity { none, even, odd };

// What to do with a modem control line (DTR, RTS) once the port is open:
// leave it as opening left it, or raise or lower it and keep it so until
// the port closes.
enum class ModemLine { keep, on, off };

struct LineSettings {
  long speed = 4800;  // bits per second
  int data_bits = 8;  // 5 to 8
  Parity parity = Parity::none;
  int stop_bits = 1;    // 1 or 2
  bool rtscts = false;  // hardware flow control: CTS holds our output back
  ModemLine dtr = ModemLine::keep;
  ModemLine rts = ModemLine::keep;

  bool operator==(const LineSettings& other) const {
    return speed == other.speed && data_bits == other.data_bits && parity == other.parity &&
           stop_bits == other.stop_bits && rtscts == other.rtscts && dtr == other.dtr &&
           rts == other.rts;
  }
};

// Bits one character takes on the wire: a start bit, the data bits, the
// parity bit if any, and the stop bits.
int bits_per_character(const LineSettings& line);

// How long `characters` take on the line, in milliseconds, rounded up.
long line_time_ms(std::size_t characters, const LineSettings& line);

// "4800,8N1": the form the line is written in by operators (the frame
// only, without the options).
std::string describe(const LineSettings& line);

// The same with the options that are set, in a fixed order:
// "4800,8N1,rtscts,dtr=off".
std::string describe_with_options(const LineSettings& line);

// Why a text is not a line setting.
enum class LineProblem {
  none,
  not_a_speed,      // the speed is not a whole number from 1 up, of at most 7 digits
  too_slow,         // below lowest_speed (bounds.h)
  not_a_frame,      // not data bits 5 to 8, parity N, E or O, stop bits 1 or 2
  misplaced_frame,  // a frame after an option: it goes right after the speed
  unknown_option,   // not rtscts, dtr=on, dtr=off, rts=on or rts=off (or empty)
  given_twice,      // the frame, rtscts, dtr= or rts= a second time
  rts_with_rtscts,  // rts= beside rtscts, whose handshake drives RTS itself
};

struct LineReading {
  std::optional<LineSettings> line;  // set when the text is a line setting
  LineProblem problem = LineProblem::none;
  std::string word;  // the field refused, as given
};

// Reads "SPEED", "SPEED,FRAME" ("9600", "4800,8N2", "1200,7E1") or ser2net's
// "SPEEDPDS" ("4800n82": parity, data bits, stop bits), then any options,
// each after a comma, in any order: "rtscts", "dtr=on", "dtr=off", "rts=on",
// "rts=off" (either case). A speed in bits per second from lowest_speed up,
// data bits 5 to 8, parity N, E or O (either case), stop bits 1 or 2; a
// speed alone keeps 8N1. An option given twice, an unknown one, and rts=
// beside rtscts (which drives RTS itself) are refused. The first field that
// makes the text no line setting is named, with the problem.
LineReading read_line_settings(std::string_view text);

// Why `reading` is no line setting, in words that name its field: "\"crtscts\"
// is not an option; the options are rtscts, dtr=on, dtr=off, rts=on and
// rts=off".
std::string line_problem(const LineReading& reading);

}  // namespace zorvik::serial
