#pragma once
// Where a command's parameters come from. Each parameter has a position on
// the command line (3, 4 or 5); the command line supplies it when it has that
// many words, the operator otherwise.

#include <string>
#include <string_view>

#include "commands/command_values.h"

namespace zorvik::commands {

enum class Reply {
  given,       // the value was stored
  unreadable,  // the reply was not a number; the field keeps what it held
  ended,       // standard input ended before a value came
  refused,     // a number no 16-bit field holds: nothing may be sent
};

// The line that refuses a number, naming it as typed and what was wanted:
//   command 65539 is not a command number (0 to 36); nothing sent to the radio
inline std::string not_a_number_line(std::string_view field, std::string_view number,
                                     std::string_view range) {
  return std::string(field) + " " + std::string(number) + " is not a " + std::string(field) +
         " number (" + std::string(range) + "); nothing sent to the radio";
}

// What each field accepts, for those lines: a channel, and a mode given on
// the command line, are sent as given, so any number a 16-bit field holds.
// (The mode prompt asks again for anything but 1 to 6 and refuses nothing.)
inline constexpr std::string_view channel_range = "-32768 to 32767";
inline constexpr std::string_view mode_range = "-32768 to 32767";
// The channels a family that writes them in a field of their own takes.
inline constexpr std::string_view field_channel_range = "0 to 99";

class Parameters {
 public:
  virtual ~Parameters() = default;
  // Fills `frequency` (kHz) and `frequency_entry`.
  virtual Reply frequency(CommandValues& values, int position) = 0;
  // Fills `channel`; a channel no
  // 16-bit field holds is refused.
  virtual Reply channel(CommandValues& values, int position) = 0;
  // Fills `mode`; the prompt accepts only 1 to 6, the command line anything
  // a 16-bit field holds.
  virtual Reply mode(CommandValues& values, int position) = 0;
  // After `refused`: the line that says which number, as not_a_number_line
  // makes it.
  virtual std::string refusal() const = 0;
};

}  // namespace zorvik::commands
