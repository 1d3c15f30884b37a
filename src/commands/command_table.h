#pragma once
// The radio's commands by number: the menu label, and for each radio family
// the control text that carries the command out on that radio and what the
// radio reports after it, with the public source of both. One table drives
// the menu, the texts and their confirmation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/expected_report.h"
#include "commands/radio_family.h"

namespace zorvik::commands {

// How a command's text is made: copied from the table, or composed from the
// run's values by one of the builders.
enum class Builder {
  fixed,
  vfo_a_frequency,
  vfo_b_frequency,
  mode_setting,
  memory_write,
  memory_select
};

// One command on the radios of one family.
//
// `text` is the text sent, for Builder::fixed; for a builder it is the
// pattern the values fill: {hz} the eleven-digit frequency field, {mode} the
// mode (a letter from 10 up where the family writes modes so), {ch} the
// channel after its ChannelPrefix, {ch2} and {ch3} the channel in two or
// three digits. Empty: no radio of the family takes the command (as far as
// the sources tell), and it is refused with nothing sent.
struct FamilyText {
  std::string_view text;
  ExpectedReport report;  // for a builder: the query and step; it adds the values
  bool available() const { return !text.empty(); }
};

// Where a text lies in the table's characters.
struct TextSpan {
  std::uint16_t at = 0;
  std::uint8_t size = 0;
};

// The table holds no pointers, only places in one block of characters, so
// the loader has nothing in it to relocate when the program starts: a run
// reads only the pages of the command it sends.
struct Command {
  TextSpan label_span;  // empty for the reserved numbers 27 to 35
  Builder builder;
  std::array<TextSpan, family_count> texts;          // by Family
  std::array<ExpectedReport, family_count> reports;  // by Family

  std::string_view label() const;
  FamilyText on(Family family) const;
};

inline constexpr int lowest_command = 0;
inline constexpr int highest_command = 36;

// Indexed by command number, 0 to 36.
extern const std::array<Command, highest_command + 1> command_table;

// The tuner command a negative frequency adds: command 36's text on that
// family, without its first ";" ("AT1;"), or empty where it has none.
std::string_view tuner_suffix(Family family);

// Where the text of command `number` on `family`, and its reading, come from
// (a Hamlib file and line, or a Hamlib issue with the radio's traffic); for
// the tests and documents that cite it. A run never reads it, so a link
// that drops what nothing uses (as the Linux build's does) leaves it out.
std::string_view command_source(int number, Family family);

// How many command-line words after the command number a command of this
// builder uses: its values, in the order the builder takes them.
inline int words_used(Builder builder) {
  switch (builder) {
    case Builder::fixed:
      return 0;
    case Builder::memory_write:
      return 3;  // channel, frequency, mode
    case Builder::vfo_a_frequency:
    case Builder::vfo_b_frequency:
    case Builder::mode_setting:
    case Builder::memory_select:
      break;
  }
  return 1;
}

inline bool is_command_number(int number) {
  return number >= lowest_command && number <= highest_command;
}

}  // namespace zorvik::commands
