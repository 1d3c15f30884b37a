/*
 * Compares radio states, works out the frequencies that follow from them and puts them into words.
 * Nothing here changes a state: the functions read the RadioState they are given and return a
 * value. transmit_hz builds on dial_hz, and describe gathers the small text helpers into one
 * report. The channel lookups index the array without a check, so state.channel must stay within 0
 * to most_channels - 1.
 */
#include "radio/radio_state.h"

#include <cstdio>
#include <cstdlib>

namespace zorvik::radio {

namespace {

// Both ends belong to the band: 7'300'000 Hz is inside, 7'300'001 Hz is not.
struct Band {
  std::uint64_t low_hz;
  std::uint64_t high_hz;
};

// The transmit ranges of the TS-440's amateur bands, 160 m to 10 m.
constexpr Band amateur_bands[] = {
    {1'800'000, 1'999'999},   {3'500'000, 3'999'999},   {7'000'000, 7'300'000},
    {10'100'000, 10'150'000}, {14'000'000, 14'350'000}, {18'068'000, 18'168'000},
    {21'000'000, 21'450'000}, {24'890'000, 24'990'000}, {28'000'000, 29'700'000},
};

const char* on_off(bool on) { return on ? "on" : "off"; }

// Pads to two digits without cutting longer numbers: 7 gives "07", 123 gives "123".
std::string channel_number(int channel) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", channel);
  return text;
}

}  // namespace

// The comparison of the channels arrays in RadioState goes through this operator, element by
// element.
bool operator==(const Channel& a, const Channel& b) {
  return a.hz == b.hz && a.mode == b.mode && a.transmit_hz == b.transmit_hz &&
         a.transmit_mode == b.transmit_mode;
}

// respond() uses this to tell whether a command changed anything and so whether to send auto
// information; a field left out would make its changes go unreported. As tunings is a count,
// another tuner start shows as a change even at the same frequency.
bool operator==(const RadioState& a, const RadioState& b) {
  return a.vfo_a_hz == b.vfo_a_hz && a.vfo_b_hz == b.vfo_b_hz && a.function == b.function &&
         a.mode == b.mode && a.transmitting == b.transmitting && a.dial_locked == b.dial_locked &&
         a.rit == b.rit && a.xit == b.xit && a.offset_hz == b.offset_hz && a.split == b.split &&
         a.scanning == b.scanning && a.tunings == b.tunings && a.tuned_at_hz == b.tuned_at_hz &&
         a.auto_information == b.auto_information && a.channel == b.channel &&
         a.channels == b.channels && a.second_lock == b.second_lock && a.tuner_on == b.tuner_on &&
         a.tuner_receive == b.tuner_receive && a.data_mode == b.data_mode &&
         a.split_setting_up == b.split_setting_up && a.voice_playing == b.voice_playing;
}

std::string mode_name(int mode) {
  // The mode number is the index, so the order is fixed and the "?" entries at 8 and 19 must stay
  // to keep later names in place.
  static const char* const names[] = {"none",  "LSB",   "USB",    "CW",     "FM",     "AM",
                                      "FSK",   "CW-R",  "?",      "FSK-R",  "PSK",    "PSK-R",
                                      "LSB-D", "USB-D", "FM-D",   "AM-D",   "LSB-D2", "USB-D2",
                                      "FM-D2", "?",     "LSB-D3", "USB-D3", "FM-D3"};
  // Taken from the table's size, 23 now, so names added at the end are covered without touching
  // the range check.
  constexpr int named = static_cast<int>(sizeof names / sizeof names[0]);
  return mode >= 0 && mode < named ? names[mode] : "?";
}

std::string function_name(Function function) {
  switch (function) {
    case Function::vfo_a:
      return "VFO A";
    case Function::vfo_b:
      return "VFO B";
    case Function::memory:
      return "memory";
  }
  // Reached only when the value is none of the enumerators, for instance after a cast from a
  // number.
  return "?";
}

std::string khz_text(std::uint64_t hz) {
  char text[32];
  // The remainder is padded to three digits, or 7'000'005 Hz would read "7000.5" instead of
  // "7000.005".
  std::snprintf(text, sizeof text, "%llu.%03llu kHz", static_cast<unsigned long long>(hz / 1000),
                static_cast<unsigned long long>(hz % 1000));
  return text;
}

std::string offset_text(int hz) {
  char text[32];
  const int size = std::abs(hz);
  // The sign is printed apart from the size because -120 / 1000 is 0 and would lose it: -120 gives
  // "-0.120 kHz". Zero counts as positive, "+0.000 kHz".
  std::snprintf(text, sizeof text, "%c%d.%03d kHz", hz < 0 ? '-' : '+', size / 1000, size % 1000);
  return text;
}

bool in_amateur_band(std::uint64_t hz) {
  for (const Band& band : amateur_bands) {
    if (hz >= band.low_hz && hz <= band.high_hz) return true;
  }
  return false;
}

std::uint64_t dial_hz(const RadioState& state) {
  switch (state.function) {
    case Function::vfo_a:
      return state.vfo_a_hz;
    case Function::vfo_b:
      return state.vfo_b_hz;
    case Function::memory:
      return state.channels[static_cast<std::size_t>(state.channel)].hz;
  }
  return 0;
}

// Split matters only between the VFOs; in memory function the channel's own transmit frequency
// decides, and 0 there means transmitting where it receives. With VFO A in use, split on, VFO B at
// 7'000'000 and XIT at -120, the result is 6'999'880.
std::uint64_t transmit_hz(const RadioState& state) {
  std::uint64_t hz = dial_hz(state);
  if (state.function == Function::memory) {
    const Channel& channel = state.channels[static_cast<std::size_t>(state.channel)];
    if (channel.transmit_hz != 0) hz = channel.transmit_hz;
  } else if (state.split) {
    hz = state.function == Function::vfo_a ? state.vfo_b_hz : state.vfo_a_hz;
  }
  // 0 marks an empty channel and must stay 0: a negative offset added to it would wrap round to a
  // huge unsigned frequency.
  if (hz != 0 && state.xit) {
    hz = static_cast<std::uint64_t>(static_cast<std::int64_t>(hz) + state.offset_hz);
  }
  return hz;
}

std::string describe(const RadioState& state) {
  std::string text;
  auto line = [&text](const std::string& name, const std::string& value) {
    text += name + ": " + value + "\n";
  };
  line("function", function_name(state.function));
  line("VFO A", khz_text(state.vfo_a_hz));
  line("VFO B", khz_text(state.vfo_b_hz));
  line("mode", mode_name(state.mode));
  line("transmitting", state.transmitting ? "yes" : "no");
  line("dial lock", on_off(state.dial_locked));
  line("RIT", on_off(state.rit));
  line("XIT", on_off(state.xit));
  line("RIT/XIT offset", offset_text(state.offset_hz));
  line("split", on_off(state.split));
  line("scan", on_off(state.scanning));
  line("tuner", state.tunings == 0 ? "not started"
                                   : "started " + std::to_string(state.tunings) +
                                         " time(s), tuned at " + khz_text(state.tuned_at_hz));
  line("auto information", on_off(state.auto_information));
  line("selected channel", channel_number(state.channel));
  // Later models only; a TS-440 never sets them.
  if (state.second_lock) line("second lock", "on");
  if (state.tuner_on) line("tuner in line", "on");
  if (state.tuner_receive) line("receiving through the tuner", "on");
  if (state.data_mode) line("data mode", "on");
  if (state.split_setting_up) line("split setting", "in progress");
  if (state.voice_playing != 0)
    line("voice", "playing channel " + std::to_string(state.voice_playing));
  for (int n = 0; n < most_channels; ++n) {
    const Channel& channel = state.channels[static_cast<std::size_t>(n)];
    // A receive frequency of 0 alone makes a channel empty, whatever its other fields hold. The
    // loop covers all 300 places, so channels beyond the TS-440's hundred are listed when filled.
    if (channel.hz == 0) continue;
    std::string value = khz_text(channel.hz) + " " + mode_name(channel.mode);
    if (channel.transmit_hz != 0) {
      value +=
          ", transmit " + khz_text(channel.transmit_hz) + " " + mode_name(channel.transmit_mode);
    }
    line("channel " + channel_number(n), value);
  }
  return text;
}

}  // namespace zorvik::radio
