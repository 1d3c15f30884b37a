#pragma once
// What the virtual TS-440 remembers: its two VFOs, the function in use (VFO
// A, VFO B or memory), the operating mode, transmit/receive, the dial lock,
// RIT and XIT with their shared offset, split, scan, the antenna tuner, auto
// information and the hundred memory channels. Frequencies are whole hertz.

#include <array>
#include <cstdint>
#include <string>

namespace zorvik::radio {

enum class Function { vfo_a = 0, vfo_b = 1, memory = 2 };

// Mode digits as the radio uses them; 0 means "no mode" (an empty channel).
inline constexpr int lowest_mode = 1;
inline constexpr int highest_mode = 6;

// The receiver covers 100 kHz to 30 MHz; a frequency outside is refused.
inline constexpr std::uint64_t lowest_hz = 100'000;
inline constexpr std::uint64_t highest_hz = 30'000'000;

// One dial step, and the RIT/XIT offset's step and limit (±1.27 kHz).
inline constexpr std::uint64_t dial_step_hz = 10;
inline constexpr int offset_step_hz = 10;
inline constexpr int offset_limit_hz = 1270;

inline constexpr int channel_count = 100;  // 00 to 99 on the TS-440
// The most channels any model has (000 to 299 on the TS-2000 and TS-990).
inline constexpr int most_channels = 300;
// Channels 90 to 99 also hold a transmit frequency, for split working.
inline constexpr int first_split_channel = 90;

struct Channel {
  std::uint64_t hz = 0;  // 0 = empty
  int mode = 0;
  std::uint64_t transmit_hz = 0;  // split channels only; 0 = none
  int transmit_mode = 0;
};

struct RadioState {
  std::uint64_t vfo_a_hz = 14'000'000;
  std::uint64_t vfo_b_hz = 7'000'000;
  Function function = Function::vfo_a;
  int mode = 2;  // USB
  bool transmitting = false;
  bool dial_locked = false;
  bool rit = false;
  bool xit = false;
  int offset_hz = 0;  // RIT/XIT offset, a multiple of 10 within ±1270
  bool split = false;
  bool scanning = false;
  int tunings = 0;                // how many times the tuner was started
  std::uint64_t tuned_at_hz = 0;  // where it last tuned
  bool auto_information = false;
  int channel = 0;  // the selected memory channel
  std::array<Channel, most_channels> channels{};
  // What later models hold beyond the TS-440's state (never set on it):
  bool second_lock = false;       // the second digit of a two-digit LK
  bool tuner_receive = false;     // receiving through the tuner (AC's first digit)
  bool tuner_on = false;          // the tuner in line (AC)
  bool data_mode = false;         // DA1
  bool split_setting_up = false;  // SP1 given, SP0 not yet (TS-890)
  int voice_playing = 0;          // the voice channel playing, 0 = none
};

// Every field alike, memory channels included. A field added to RadioState
// or Channel must be added here too.
bool operator==(const Channel& a, const Channel& b);
bool operator==(const RadioState& a, const RadioState& b);

// "LSB" for 1 ... "FSK" for 6, "CW-R" 7, "FSK-R" 9, then the data and PSK
// modes later models number from 10 (sent as A, B, ...); "none" for 0, "?"
// otherwise.
std::string mode_name(int mode);

// "VFO A", "VFO B" or "memory".
std::string function_name(Function function);

// 14111510 Hz as "14111.510 kHz".
std::string khz_text(std::uint64_t hz);

// +120 Hz as "+0.120 kHz".
std::string offset_text(int hz);

// Whether the radio may transmit on `hz`: the amateur bands from 160 m to
// 10 m.
bool in_amateur_band(std::uint64_t hz);

// The frequency the receiver is on (RIT aside): the VFO in use, or the
// selected channel in memory function (0 when it is empty).
std::uint64_t dial_hz(const RadioState& state);

// The frequency a transmission would go out on: the other VFO when split is
// on, the channel's transmit frequency for a split channel; XIT's offset
// included.
std::uint64_t transmit_hz(const RadioState& state);

// The whole state, one "name: value" line each, memory channels that hold a
// frequency last.
std::string describe(const RadioState& state);

}  // namespace zorvik::radio
