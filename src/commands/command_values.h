#pragma once
// What a command is built from and what it builds: the values the command
// line or the prompts give, the fields made from them, the control text and
// what the radio should report once it has carried the text out.
// Start values are the ones a run begins with.

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/expected_report.h"

namespace zorvik::commands {

// How building a command ended, as every builder reports it.
enum class BuildResult {
  built,                   // `text` holds the whole command
  input_ended,             // a prompt met the end of input
  frequency_unreadable,    // the frequency reply was not a number
  frequency_out_of_range,  // the frequency does not fit eleven digits of Hz
  channel_unreadable,      // the channel reply was not a number
  value_refused,           // a channel or mode no 16-bit field holds (Parameters::refusal)
  channel_out_of_range,    // the family writes the channel in two digits: 0 to 99 only
  not_on_radio,            // the radio family has no such command (the tuner's, for a
                           // negative frequency): nothing may be sent
};

struct CommandValues {
  float frequency = -1.0f;      // kHz as entered (made positive by a negative entry)
  float hz = 0.0f;              // the frequency in Hz, set by make_hz_field
  std::string frequency_entry;  // the frequency as typed, for messages
  std::string_view pad;         // zeros before the Hz digits; empty = none chosen
  bool tuner = false;           // the tuner flag: set by a negative frequency entry
  std::int16_t channel = -1;    // memory channel
  std::int16_t mode = -1;       // operating mode 1 to 6
  std::string text;             // the command text for the radio
  ExpectedReport report;        // what the radio should report after `text`
};

}  // namespace zorvik::commands
