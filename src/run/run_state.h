#pragma once
// The one record of a run. `run` owns it; every other operation reads and
// writes its fields directly. Start values are the ones a run begins with.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::run {

// Numeric values of command-line words 1 to 9; slot 0 is never written.
// Slot 2 doubles as the command number, whether from the command line or
// from the menu.
using ArgumentTable = std::array<std::int16_t, 10>;

struct RunState {
  std::int16_t port = -1;       // COM port number, 1 = COM1
  ArgumentTable args{};         // all 0
  float frequency = -1.0f;      // kHz as entered, Hz after make_hz_field
  std::string frequency_entry;  // the frequency as typed, for messages
  std::string_view pad;         // zeros before the Hz digits; empty = none chosen
  std::int16_t tuner = 0;       // 1 once a negative frequency was given
  std::int16_t channel = -1;    // memory channel
  std::string channel_prefix;   // "0" once a channel below 10 was obtained
  std::int16_t mode = -1;       // operating mode 1 to 6
  std::string text;             // the command text for the radio

  std::int16_t& command() { return args[2]; }
  std::int16_t command() const { return args[2]; }
};

}  // namespace zorvik::run
