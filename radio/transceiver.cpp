/*
 * Turns the text of one command into a change of the RadioState and an Outcome: a verdict, the
 * reply for the line and words for the log. apply_command cuts the text into a two-character name
 * and its parameters, then picks one of two name tables by the model's status layout: the TS-440's
 * own, or the later one, where Model fields decide which commands exist. Handlers finish every
 * check that can refuse before they write, so a refused command leaves the state as it was. Both
 * tables share many handlers. A frequency of 0 Hz marks an empty channel throughout.
 */
#include "radio/transceiver.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace zorvik::radio {

namespace {

using Hz = std::uint64_t;

// Every frequency the radio takes and sends: eleven digits of hertz.
constexpr int frequency_digits = 11;

// A setting that was carried out has an empty reply, so the outcome itself puts nothing on the
// line and the effect is for the log alone.
Outcome done(std::string effect) { return {Verdict::done, "", std::move(effect)}; }

// The reply is repeated inside the effect, so the log shows the exact characters sent: "the dial
// is free (answer LK0;)".
Outcome answered(std::string reply, const std::string& effect) {
  // The reply is copied into the second member and not moved: the initialisers run left to right,
  // and the third still reads it.
  return {Verdict::answered, reply, effect + " (answer " + reply + ")"};
}

// The reason goes to the log; the reply is the same for every refusal made here.
Outcome refused(std::string reason) { return {Verdict::refused, "?;", std::move(reason)}; }

// Empty text counts as no digits, so a handler with a query form has to test for empty parameters
// before it gets here. The comparison with '0' and '9' does not depend on the locale.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The text must have passed all_digits, as nothing is checked here. The longest text passed in
// this code has eleven digits, at most 99999999999, which needs more than 32 bits but fits Hz
// easily. Leading zeros do no harm: "007" gives 7.
Hz digits_value(std::string_view digits) {
  Hz value = 0;
  for (const char c : digits) value = value * 10 + static_cast<Hz>(c - '0');
  return value;
}

// The width is a minimum: shorter values are filled with zeros on the left and longer ones are not
// cut. padded(14200000, 11) gives "00014200000". The cast makes the argument match %llu whatever
// type stands behind Hz.
std::string padded(Hz value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llu", width, static_cast<unsigned long long>(value));
  return text;
}

// From 100 up this gives three digits. Replies with a separate bank character therefore pass the
// number modulo 100, while the log words pass the whole number. A negative channel must not come
// here, as the cast would make it huge.
std::string two_digits(int channel) { return padded(static_cast<Hz>(channel), 2); }

// Valid for 0 to 9; mode_char covers the modes above that.
char digit(int value) { return static_cast<char>('0' + value); }

char flag(bool on) { return on ? '1' : '0'; }

// A switch's parameter: exactly one digit, 0 or 1.
std::optional<bool> switch_value(std::string_view parameters) {
  // Empty parameters match neither text and come back as nullopt. A command that can also be read
  // must therefore catch the empty case before it calls this, or its query would be refused.
  if (parameters == "0") return false;
  if (parameters == "1") return true;
  return std::nullopt;
}

std::string takes_a_switch(std::string_view name) {
  return std::string(name) + " takes one digit, 0 or 1";
}

std::string takes_nothing(std::string_view name) {
  return std::string(name) + " takes no parameters";
}

// The index is not checked, so whoever writes state.channel must keep it valid: the TS-440's MC
// takes two digits, the later MC and MN compare with model.channels, and dial_step wraps around.
// The result refers into the state and is not a copy.
Channel& selected_channel(RadioState& state) {
  return state.channels[static_cast<std::size_t>(state.channel)];
}

// In memory function the radio works on the selected channel, in its mode.
void recall(RadioState& state) {
  // An empty channel has no mode to give, so the mode in use stays. Without this test, selecting
  // one could put mode 0 into the state, which set_mode would not accept.
  const Channel& channel = selected_channel(state);
  if (channel.hz != 0) state.mode = channel.mode;
}

// The words describe the channel's receive half. The number is used as an index without a check,
// so callers pass one they have already checked.
std::string channel_words(const RadioState& state, int number) {
  const Channel& channel = state.channels[static_cast<std::size_t>(number)];
  std::string words = "channel " + two_digits(number);
  if (channel.hz == 0) return words + " (empty)";
  return words + ": " + khz_text(channel.hz) + " " + mode_name(channel.mode);
}

// In memory function the channel is named, which also covers an empty one, where there is no
// frequency worth showing.
std::string on_the_dial(const RadioState& state) {
  if (state.function == Function::memory) return "memory, " + channel_words(state, state.channel);
  return function_name(state.function) + " " + khz_text(dial_hz(state));
}

// A reference is returned so that the dial commands can write through it. Anything but VFO B gives
// VFO A, which is why dial_step deals with memory function before it calls this.
Hz& vfo_in_use(RadioState& state) {
  return state.function == Function::vfo_b ? state.vfo_b_hz : state.vfo_a_hz;
}

// Both limits belong to the range: a frequency equal to lowest_hz or highest_hz is accepted.
bool in_receiver_range(const Model& model, Hz hz) {
  return hz >= model.lowest_hz && hz <= model.highest_hz;
}

// 30000000 Hz as "30 MHz", 100000 as "100 kHz".
std::string round_text(Hz hz) {
  // Whole megahertz must be tested first, as each of them is a multiple of 1000 too and would
  // otherwise come out in kHz. 1500000 fails this test, passes the next and gives "1500 kHz";
  // anything finer goes to khz_text.
  if (hz % 1'000'000 == 0) return std::to_string(hz / 1'000'000) + " MHz";
  if (hz % 1000 == 0) return std::to_string(hz / 1000) + " kHz";
  return khz_text(hz);
}

// For the refusal after in_receiver_range has failed. The limits come from the model, so the text
// stays right for each radio.
std::string outside_receiver(const Model& model, Hz hz) {
  return khz_text(hz) + " is outside the receiver's " + round_text(model.lowest_hz) + " to " +
         round_text(model.highest_hz);
}

// FA and FB: read, or set from exactly eleven digits of Hz.
Outcome vfo_frequency(RadioState& state, const Model& model, char vfo,
                      std::string_view parameters) {
  // A reference to the chosen VFO serves both the query and the setting. The receiving function
  // plays no part: FA and FB reach their VFO whichever one is in use.
  Hz& hz = vfo == 'A' ? state.vfo_a_hz : state.vfo_b_hz;
  // The std::string has to come first: a literal plus a char would move the pointer instead of
  // joining text.
  const std::string name = std::string("VFO ") + vfo;
  const std::string command = std::string("F") + vfo;
  if (parameters.empty())
    return answered(command + padded(hz, frequency_digits) + ";", name + " is " + khz_text(hz));
  // A short number is not filled up: FA14200000; has eight digits and is refused, while
  // FA00014200000; sets 14.2 MHz.
  if (parameters.size() != static_cast<std::size_t>(frequency_digits) || !all_digits(parameters)) {
    return refused(command + " takes exactly eleven digits of Hz, not " +
                   std::to_string(parameters.size()) + " characters");
  }
  // The value stays in a local until the range check has passed, so a frequency outside the
  // receiver leaves the VFO where it was.
  const Hz value = digits_value(parameters);
  if (!in_receiver_range(model, value)) return refused(outside_receiver(model, value));
  hz = value;
  return done(name + " = " + khz_text(hz));
}

// There is no query form: a bare FN has size 0 and is refused. The size test must come first, as
// the character tests read parameters[0].
Outcome select_function(RadioState& state, std::string_view parameters) {
  if (parameters.size() != 1 || parameters[0] < '0' || parameters[0] > '2') {
    return refused("FN takes one digit: 0 VFO A, 1 VFO B, 2 memory");
  }
  // The cast relies on the numbering of Function being the digit on the line, 0 VFO A, 1 VFO B, 2
  // memory. The status answers and FR turn it back into a digit the same way, so renumbering the
  // enum would change what goes over the line.
  state.function = static_cast<Function>(parameters[0] - '0');
  // One state.mode serves both VFOs and memory. Going to memory takes over the channel's mode, and
  // going back to a VFO keeps it, as nothing restores the earlier one.
  if (state.function == Function::memory) recall(state);
  return done("function = " + on_the_dial(state));
}

// For the TS-440, whose modes form one unbroken range of single digits. Later models go through
// later_mode, which looks the character up in the model's own set.
Outcome set_mode(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("MD") + digit(state.mode) + ";",
                    "mode is " + mode_name(state.mode));
  }
  if (parameters.size() != 1 || !all_digits(parameters))
    return refused("MD takes one digit, 1 to 6");
  const int mode = parameters[0] - '0';
  if (mode < lowest_mode || mode > highest_mode) {
    return refused("mode " + std::to_string(mode) + " does not exist");
  }
  // In memory function this changes the working mode and not the stored channel, so the next
  // recall of that channel brings its own mode back.
  state.mode = mode;
  return done("mode = " + mode_name(mode));
}

// UP and DN: 10 Hz on a VFO, one channel (round from 99 to 00) in memory.
Outcome dial_step(RadioState& state, const Model& model, std::string_view name,
                  std::string_view parameters, int direction) {
  // The parameters are checked before the lock, so a malformed command is refused as such even
  // when the dial is locked. The lock then holds for channel steps as well as for the VFO.
  if (!parameters.empty()) return refused(takes_nothing(name));
  if (state.dial_locked) return refused("the dial is locked (LK1)");
  if (state.function == Function::memory) {
    // The count is added before the remainder is taken because -1 % 100 is -1 in C++ and would be
    // a bad index. Going down from 00 gives (0 - 1 + 100) % 100 = 99, and going up from 99 gives
    // 200 % 100 = 0.
    state.channel = (state.channel + direction + channel_count) % channel_count;
    recall(state);
    return done(channel_words(state, state.channel) + " selected");
  }
  Hz& hz = vfo_in_use(state);
  // Hz is unsigned, so a step below zero wraps to a huge number instead of going negative. The
  // range check that follows then finds it above highest_hz and refuses it, and the VFO keeps its
  // value.
  const Hz next = direction > 0 ? hz + dial_step_hz : hz - dial_step_hz;
  if (!in_receiver_range(model, next)) return refused(outside_receiver(model, next));
  hz = next;
  return done(function_name(state.function) + " = " + khz_text(hz));
}

// The lock is looked at by the UP and DN handlers. FA, FB and the channel commands do not ask for
// it and still change the state while it is on.
Outcome set_lock(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("LK") + flag(state.dial_locked) + ";",
                    state.dial_locked ? "the dial is locked" : "the dial is free");
  }
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("LK"));
  state.dial_locked = *on;
  return done(*on ? "dial locked" : "dial unlocked");
}

// The caller passes the state's rit or xit by reference, and the name serves just the words. Both
// switches share one offset, so turning either on reports the same offset_hz. Empty parameters are
// refused here; models that can read the switch catch the query in rit_or_xit first.
Outcome set_rit_or_xit(bool& setting, std::string_view name, std::string_view parameters,
                       int offset_hz) {
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch(name));
  setting = *on;
  const std::string what = name == "RT" ? "RIT" : "XIT";
  return done(what + (*on ? " on, offset " + offset_text(offset_hz) : " off"));
}

// Works whether RIT and XIT are on or off: the offset is kept on its own and shows once either is
// switched on. The direction is +1 or -1.
Outcome step_offset(RadioState& state, const Model& model, std::string_view name,
                    std::string_view parameters, int direction) {
  if (!parameters.empty()) return refused(takes_nothing(name));
  const int next = state.offset_hz + direction * offset_step_hz;
  // The limit itself can be reached, on either side of zero, and a step past it is refused rather
  // than cut short. With a limit of 1000 Hz and 10 Hz steps, RU at 990 gives 1000, and the next RU
  // is refused and leaves 1000.
  if (std::abs(next) > model.offset_limit_hz) {
    return refused("the RIT/XIT offset is at its limit, " + offset_text(state.offset_hz));
  }
  state.offset_hz = next;
  return done("RIT/XIT offset = " + offset_text(next));
}

// Puts the shared offset back to zero and leaves the RIT and XIT switches as they are.
Outcome clear_offset(RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("RC"));
  state.offset_hz = 0;
  return done("RIT/XIT offset cleared");
}

// Split is kept as "transmit on the other VFO", not as a fixed VFO. If FN later changes from VFO A
// to VFO B with split still on, the transmitting side changes over too.
Outcome set_split(RadioState& state, std::string_view parameters) {
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("SP"));
  // The test comes before the value is used, so in memory function SP0 is refused as well as SP1.
  if (state.function == Function::memory) {
    return refused("split works between VFO A and VFO B, and the radio is in memory function");
  }
  state.split = *on;
  if (!*on) return done("split off");
  const bool on_a = state.function == Function::vfo_a;
  return done(std::string("split on: receive on VFO ") + (on_a ? "A" : "B") + ", transmit on VFO " +
              (on_a ? "B" : "A"));
}

// Sets the flag that the IF answer reports. No frequency or channel moves here.
Outcome set_scan(RadioState& state, std::string_view parameters) {
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("SC"));
  state.scanning = *on;
  if (!*on) return done("scan off");
  return done(state.function == Function::memory ? "scan on, through the memory channels"
                                                 : "scan on, from " + on_the_dial(state));
}

// The radio transmits, and its tuner tunes, on the amateur bands only.
std::optional<std::string> cannot_transmit(const RadioState& state, const Model& model) {
  // The check uses transmit_hz, the value that TX and the tuner commands then report, and not the
  // frequency on the dial. Text in the result is the reason to refuse; nullopt means go ahead.
  const Hz hz = transmit_hz(state);
  if (hz == 0) return "the selected channel is empty";
  // The six metre band is tested apart because in_amateur_band is not told the model. Both edges
  // count, so 50000000 and 54000000 Hz pass on a model that has the band.
  const bool on_six_metres = model.six_metres && hz >= 50'000'000 && hz <= 54'000'000;
  if (!in_amateur_band(hz) && !on_six_metres) return khz_text(hz) + " is outside the amateur bands";
  return std::nullopt;
}

// The digit 1 is required; a bare AT is refused.
Outcome start_tuner(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters != "1") return refused("AT takes 1, to start the tuner");
  if (const auto why = cannot_transmit(state, model)) {
    return refused(*why + ": the tuner cannot tune");
  }
  // Tuning is over at once: there is no tuning state to leave again, just a count of the starts
  // and the frequency of the last. A refused start has returned by now and changes neither.
  ++state.tunings;
  state.tuned_at_hz = transmit_hz(state);
  return done("tuner started, tuned at " + khz_text(state.tuned_at_hz));
}

// A TX while already transmitting is accepted here and changes nothing. Models that refuse it do
// so in later_transmit before they call this.
Outcome transmit(RadioState& state, const Model& model, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("TX"));
  if (const auto why = cannot_transmit(state, model)) return refused(*why + ": no transmission");
  state.transmitting = true;
  return done("transmitting on " + khz_text(transmit_hz(state)));
}

// An RX while already receiving is accepted here; later_receive turns it away first on the models
// that refuse it.
Outcome receive(RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("RX"));
  state.transmitting = false;
  return done("receiving on " + on_the_dial(state));
}

// Changes nothing in the state. The announcement exists as the log text, and a frequency of 0
// means that an empty channel is selected.
Outcome voice_recall(RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("VR"));
  const Hz hz = dial_hz(state);
  if (hz == 0) return done("voice announces channel " + two_digits(state.channel) + ", empty");
  return done("voice announces " + khz_text(hz));
}

// Sets or reads the flag alone. The server looks at the same flag before each frame it pushes, so
// AI0 stops those from the next round on.
Outcome set_auto_information(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("AI") + flag(state.auto_information) + ";",
                    state.auto_information ? "auto information is on" : "auto information is off");
  }
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("AI"));
  state.auto_information = *on;
  return done(*on ? "auto information on" : "auto information off");
}

// The log gets the word "status" and, through answered, the full reply, so the fields need no
// wording of their own.
Outcome report_status(const RadioState& state, const Model& model, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("IF"));
  return answered(status_answer(state, model), "status");
}

// MC: the bank ("0", or a blank) and two channel digits.
Outcome select_channel(RadioState& state, std::string_view parameters) {
  // The size has to be tested first: it makes parameters[0] and substr(1) valid for the tests that
  // follow.
  if (parameters.size() != 3 || (parameters[0] != '0' && parameters[0] != ' ') ||
      !all_digits(parameters.substr(1))) {
    return refused("MC takes 0 and two channel digits");
  }
  // Two checked digits give 0 to 99, so no upper limit is tested. The bank character is left out:
  // "005" and " 05" both select channel 5.
  state.channel = static_cast<int>(digits_value(parameters.substr(1)));
  // With a VFO in use the channel is just selected and the mode stays; the channel's mode comes in
  // when memory function is chosen.
  if (state.function == Function::memory) recall(state);
  return done(channel_words(state, state.channel) + " selected");
}

// MW: "0" (or "1" for the transmit half of a split channel), a blank, two
// channel digits, eleven digits of Hz, the mode digit, "0" and four blanks.
// Zero Hz with mode 0 empties the channel (or its transmit half).
// Puts one half of channel `number` (its receive or its transmit frequency
// and mode); 0 Hz and mode 0 empty it. The caller has checked the values.
Outcome put_channel(RadioState& state, int number, bool transmit_half, Hz hz, int mode) {
  // Both values have to be zero. A mode of 0 with a real frequency, or 0 Hz with a real mode, is
  // not a request to clear and is left to the callers' checks.
  const bool empties = hz == 0 && mode == 0;
  Channel& channel = state.channels[static_cast<std::size_t>(number)];
  const std::string name = "channel " + two_digits(number);
  // The transmit half changes its own two fields and returns early. It never reaches the recall
  // below, as the working mode follows the receive half.
  if (transmit_half) {
    channel.transmit_hz = hz;
    channel.transmit_mode = mode;
    return done(empties ? name + " transmit frequency cleared"
                        : name + " transmits on " + khz_text(hz) + " " + mode_name(mode));
  }
  channel.hz = hz;
  channel.mode = mode;
  // Clearing the receive half resets the whole channel, so a transmit frequency stored before goes
  // with it. Clearing the transmit half, above, leaves the receive half alone.
  if (empties) channel = Channel{};
  // When the radio is on this very channel, the new mode has to take effect at once. For a channel
  // just cleared recall does nothing, and the old mode stays in use.
  if (state.function == Function::memory && number == state.channel) recall(state);
  return done(empties ? name + " cleared" : name + " = " + khz_text(hz) + " " + mode_name(mode));
}

Outcome write_channel(RadioState& state, const Model& model, std::string_view parameters) {
  // 21 characters: the half, a blank, two of channel, eleven of frequency, the mode, then "0" and
  // four blanks (1 + 1 + 2 + 11 + 1 + 5). The mode therefore stands at index 15 and the tail
  // starts at 16.
  constexpr std::size_t length = 21;
  // Tested before anything else, since every index and substr below relies on this length.
  if (parameters.size() != length) {
    return refused("MW takes 21 characters after MW, not " + std::to_string(parameters.size()));
  }
  const char half = parameters[0];
  if ((half != '0' && half != '1') || parameters[1] != ' ') {
    return refused("MW starts with 0 (or 1 for a transmit frequency) and a blank");
  }
  const std::string_view channel_digits = parameters.substr(2, 2);
  const std::string_view hz_digits = parameters.substr(4, frequency_digits);
  if (!all_digits(channel_digits)) return refused("MW's channel is not two digits");
  if (!all_digits(hz_digits)) return refused("MW's frequency is not eleven digits");
  if (parameters[15] < '0' || parameters[15] > '9') return refused("MW's mode is not a digit");
  if (parameters.substr(16) != "0    ") return refused("MW ends with 0 and four blanks");

  // Example: "0 05000142000002" and then "0" with four blanks gives half 0, channel 05, 14200000
  // Hz and mode 2.
  const int number = static_cast<int>(digits_value(channel_digits));
  const Hz hz = digits_value(hz_digits);
  const int mode = parameters[15] - '0';
  const bool transmit_half = half == '1';
  // A lower limit is enough, as two digits cannot go above 99.
  if (transmit_half && number < first_split_channel) {
    return refused("only channels 90 to 99 hold a transmit frequency");
  }
  const bool empties = hz == 0 && mode == 0;
  // The all-zero form must skip these checks, or 0 Hz and mode 0 would be refused and a channel
  // could not be emptied. 0 Hz with any other mode still goes through them.
  if (!empties) {
    if (!in_receiver_range(model, hz)) return refused(outside_receiver(model, hz));
    if (mode < lowest_mode || mode > highest_mode) {
      return refused("mode " + std::to_string(mode) + " does not exist");
    }
  }
  return put_channel(state, number, transmit_half, hz, mode);
}

// MR: "0" (or "1" for a split channel's transmit half), a blank or "0", two
// channel digits. Answers in MW's layout.
Outcome read_channel(const RadioState& state, std::string_view parameters) {
  // The size test comes first because the other tests index into the text.
  if (parameters.size() != 4 || (parameters[0] != '0' && parameters[0] != '1') ||
      (parameters[1] != '0' && parameters[1] != ' ') || !all_digits(parameters.substr(2))) {
    return refused("MR takes 0 or 1, 0, and two channel digits");
  }
  const int number = static_cast<int>(digits_value(parameters.substr(2)));
  const bool transmit_half = parameters[0] == '1';
  if (transmit_half && number < first_split_channel) {
    return refused("only channels 90 to 99 hold a transmit frequency");
  }
  const Channel& channel = state.channels[static_cast<std::size_t>(number)];
  const Hz hz = transmit_half ? channel.transmit_hz : channel.hz;
  const int mode = transmit_half ? channel.transmit_mode : channel.mode;
  // The half comes back as it was asked, but the second character is a blank even when "0" was
  // sent: MR0005; is answered "MR0 05...". After MR there are again 21 characters in
  // write_channel's order, so a reply can be sent back as an MW. A half with 0 Hz reads as eleven
  // zeros.
  const std::string reply = std::string("MR") + parameters[0] + " " + two_digits(number) +
                            padded(hz, frequency_digits) + digit(mode) + "0    ;";
  return answered(reply, channel_words(state, number));
}

// Keeps a log line on one line whatever bytes arrive: a line break in a command shows as \x0A and
// does not split the entry.
std::string printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Plain char may be signed. Without the cast a byte such as 0xE9 would be negative and would
    // print as FFFFFFE9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      // Room for the four characters of an escape and the closing null.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    }
  }
  return shown;
}

// ---- The later models' own forms (see model.h for which model has which).

// A mode character: a digit, or a letter for 10 and up.
char mode_char(int mode) { return mode < 10 ? digit(mode) : static_cast<char>('A' + mode - 10); }

// The model's modes string lists the characters it accepts, so a mode another radio has is refused
// here. The size is tested first, as text[0] needs a character to read.
std::optional<int> mode_of(const Model& model, std::string_view text) {
  if (text.size() != 1 || model.modes.find(text[0]) == std::string_view::npos) {
    return std::nullopt;
  }
  const char c = text[0];
  // In ASCII the capital letters come after '9', so one comparison tells the two kinds apart. 'C'
  // gives 12, and mode_char(12) gives 'C' again; the two must stay each other's inverse.
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// Does for later models what set_mode does for the TS-440, with letters for modes from 10 up and
// the model's own set in place of a range.
Outcome later_mode(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("MD") + mode_char(state.mode) + ";",
                    "mode is " + mode_name(state.mode));
  }
  const auto mode = mode_of(model, parameters);
  if (!mode) return refused("MD takes one of the modes " + std::string(model.modes));
  state.mode = *mode;
  return done("mode = " + mode_name(*mode));
}

// OM: OMp; reads, OMpc; sets; the receiver digit p is not heeded when
// setting (#1291).
Outcome operating_mode(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters.empty() || (parameters[0] != '0' && parameters[0] != '1')) {
    return refused("OM takes 0 or 1 (main or sub), then a mode to set");
  }
  // The state has one mode for both receivers, so OM0; and OM1; read the same mode and differ in
  // the echoed digit alone.
  if (parameters.size() == 1) {
    return answered(std::string("OM") + parameters[0] + mode_char(state.mode) + ";",
                    "mode is " + mode_name(state.mode));
  }
  // All that follows the receiver digit goes to mode_of, which wants exactly one character;
  // anything longer is refused there. OM02 sets mode 2.
  const auto mode = mode_of(model, parameters.substr(1));
  if (!mode) return refused("OM takes one of the modes " + std::string(model.modes));
  state.mode = *mode;
  return done("mode = " + mode_name(*mode));
}

// SF: SFp; reads VFO p's frequency and the mode; SFp, eleven digits and a
// mode set them.
Outcome set_frequency_and_mode(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters.empty() || (parameters[0] != '0' && parameters[0] != '1')) {
    return refused("SF takes 0 or 1 (VFO A or B) first");
  }
  // The digit picks the VFO, independent of the one in use. The mode belongs to no VFO, so setting
  // it through VFO B changes the mode for VFO A too.
  Hz& hz = parameters[0] == '0' ? state.vfo_a_hz : state.vfo_b_hz;
  const std::string name = parameters[0] == '0' ? "VFO A" : "VFO B";
  if (parameters.size() == 1) {
    return answered("SF" + std::string(1, parameters[0]) + padded(hz, frequency_digits) +
                        mode_char(state.mode) + ";",
                    name + " is " + khz_text(hz) + " " + mode_name(state.mode));
  }
  // One digit for the VFO, eleven of frequency and one mode character, 13 in all. The mode is
  // therefore the last character, at length - 1.
  const std::size_t length = 1 + frequency_digits + 1;
  if (parameters.size() != length || !all_digits(parameters.substr(1, frequency_digits))) {
    return refused("SF takes 0 or 1, eleven digits of Hz and a mode");
  }
  const Hz value = digits_value(parameters.substr(1, frequency_digits));
  if (!in_receiver_range(model, value)) return refused(outside_receiver(model, value));
  // The mode is checked before the frequency is stored. Otherwise a bad mode would refuse the
  // command with the VFO already moved.
  const auto mode = mode_of(model, parameters.substr(length - 1));
  if (!mode) return refused("SF takes one of the modes " + std::string(model.modes));
  hz = value;
  state.mode = *mode;
  return done(name + " = " + khz_text(hz) + ", mode = " + mode_name(*mode));
}

// A flag beside the mode: DA leaves state.mode alone, and a change of mode leaves this flag.
Outcome data_mode(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("DA") + flag(state.data_mode) + ";",
                    state.data_mode ? "data mode is on" : "data mode is off");
  }
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("DA"));
  state.data_mode = *on;
  return done(*on ? "data mode on" : "data mode off");
}

// The VFO a transmission would use.
char transmit_vfo_digit(const RadioState& state) {
  // Memory reads as 2 whatever the split flag says, which may still be set from before.
  if (state.function == Function::memory) return '2';
  const bool on_b = state.function == Function::vfo_b;
  // Split turns the receiving VFO into the other one. On VFO A with split, false != true gives
  // '1'; on VFO B with split, true != true gives '0'; without split the receiving VFO comes out.
  return (on_b != state.split) ? '1' : '0';
}

// FR: FR; reads the receiving function; FRn; chooses it and ends split.
Outcome receive_function(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("FR") + digit(static_cast<int>(state.function)) + ";",
                    "receiving on " + function_name(state.function));
  }
  // The highest digit depends on the model, so on one without memory function FR2 is refused here
  // and the cast below never sees it.
  const char highest = model.memory_function ? '2' : '1';
  if (parameters.size() != 1 || parameters[0] < '0' || parameters[0] > highest) {
    return refused(model.memory_function ? "FR takes one digit: 0 VFO A, 1 VFO B, 2 memory"
                                         : "FR takes one digit: 0 VFO A, 1 VFO B");
  }
  state.function = static_cast<Function>(parameters[0] - '0');
  // Split ends even when the same function is chosen again, so the order of FR and FT matters.
  // FR0; then FT1; ends with split on, while FT1; then FR0; ends with split off.
  state.split = false;
  if (state.function == Function::memory) recall(state);
  return done("receive function = " + on_the_dial(state) + ", split off");
}

// FT: FT; reads the transmitting VFO; FTn; chooses it: split is on when it
// is not the receiving one.
Outcome transmit_function(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("FT") + transmit_vfo_digit(state) + ";", "transmit function");
  }
  if (parameters.size() != 1 || (parameters[0] != '0' && parameters[0] != '1')) {
    return refused("FT takes one digit: 0 VFO A, 1 VFO B");
  }
  // Reading stays possible in memory function and gives 2; setting does not, as split has no
  // meaning there.
  if (state.function == Function::memory) {
    return refused("split works between VFO A and VFO B, and the radio is in memory function");
  }
  // Split is on when the wanted VFO differs from the receiving one. FT1 while on VFO A gives true
  // != false, split on; FT1 while on VFO B gives true != true, split off. The receiving function
  // itself does not change.
  state.split = (parameters[0] == '1') != (state.function == Function::vfo_b);
  const std::string vfo = parameters[0] == '1' ? "B" : "A";
  return done("transmit on VFO " + vfo + (state.split ? ", split on" : ", split off"));
}

// CB: the TS-990's main (0) and sub (1) receivers, standing for VFO A and B.
Outcome control_band(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    // A radio on a memory channel reads as main, since anything but VFO B does.
    const bool sub = state.function == Function::vfo_b;
    return answered(std::string("CB") + flag(sub) + ";",
                    sub ? "sub in control" : "main in control");
  }
  const auto sub = switch_value(parameters);
  if (!sub) return refused("CB takes one digit: 0 main, 1 sub");
  // Choosing a receiver also takes the radio off a memory channel. The split flag stays, so with
  // split on the transmitting side changes over as well.
  state.function = *sub ? Function::vfo_b : Function::vfo_a;
  return done(*sub ? "sub (VFO B) in control" : "main (VFO A) in control");
}

// TB: the TS-990's split, transmitting on the other receiver.
Outcome transmit_band(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("TB") + flag(state.split) + ";",
                    state.split ? "split is on" : "split is off");
  }
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("TB"));
  // Placed after the query, so split can still be read on a memory channel but not switched,
  // whether on or off.
  if (state.function == Function::memory) {
    return refused("split works between main and sub, and the radio is on a memory channel");
  }
  state.split = *on;
  return done(*on ? "split on" : "split off");
}

// SP on the TS-890: a split setting operation. SP1 starts it, SP0 completes
// it (split on), SP2 cancels it; SP; reads whether one is under way.
Outcome split_setting(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("SP") + flag(state.split_setting_up) + ";",
                    state.split_setting_up ? "split setting in progress" : "no split setting");
  }
  // Starting or cancelling touches the progress flag alone. Split changes at the completing SP0,
  // so until then the radio transmits as before.
  if (parameters == "1") {
    state.split_setting_up = true;
    return done("split setting started");
  }
  if (parameters == "2") {
    state.split_setting_up = false;
    return done("split setting cancelled");
  }
  if (parameters == "0") {
    // SP0 turns split on just when an SP1 came before it. SP1 then SP0 ends with split on; SP1,
    // SP2, SP0 leaves split as it was, since SP2 has cleared the flag.
    if (state.split_setting_up) state.split = true;
    state.split_setting_up = false;
    return done(state.split ? "split setting complete, split on" : "no split setting to complete");
  }
  return refused("SP takes 0 (complete), 1 (start) or 2 (cancel)");
}

// The step of the mic's UP/DN on the TS-890, by the mode's class, at its
// default (simts890.c:186-194).
Hz mode_step_hz(int mode) {
  // Numbers above 9 are the modes that go over the line as letters: 12 is C, 13 is D, 14 is E and
  // 15 is F.
  switch (mode) {
    case 4:
    case 14:
      return 10'000;  // FM
    case 5:
    case 15:
      return 5'000;  // AM
    case 1:
    case 2:
    case 12:
    case 13:
      return 1'000;  // SSB
    default:
      return 500;  // CW, FSK, PSK
  }
}

// UP and DN on later models: as on the TS-440, but on a model that steps by
// the mode, the VFO moves by the mode's step, and UPnn; DNnn; by nn steps
// (00 to 99; simts890.c:651-669).
Outcome later_dial_step(RadioState& state, const Model& model, std::string_view name,
                        std::string_view parameters, int direction) {
  // Models with a fixed step share the TS-440's handler, which also steps through channels in
  // memory function and takes no number of steps.
  if (!model.dial_steps_by_mode) return dial_step(state, model, name, parameters, direction);
  Hz steps = 1;
  if (!parameters.empty()) {
    // "00" is valid and means no steps: the command is carried out and the frequency stays the
    // same.
    if (parameters.size() != 2 || !all_digits(parameters)) {
      return refused(std::string(name) + " takes nothing, or two digits of steps");
    }
    steps = digits_value(parameters);
  }
  if (state.dial_locked) return refused("the dial is locked");
  Hz& hz = vfo_in_use(state);
  // With mode 2, UP05 moves 5 * 1000 = 5000 Hz. The largest move is 99 * 10000 = 990000 Hz, far
  // within the type.
  const Hz size = steps * mode_step_hz(state.mode);
  // Going down is held at 0 because the unsigned subtraction would wrap. From 400000 Hz a move of
  // 990000 gives 0, which the range check refuses when the receiver starts above 0.
  const Hz next = direction > 0 ? hz + size : (hz > size ? hz - size : 0);
  if (!in_receiver_range(model, next)) return refused(outside_receiver(model, next));
  hz = next;
  return done(function_name(state.function) + " = " + khz_text(hz));
}

// LKxy: two lock digits; the first locks the dial.
Outcome two_digit_lock(RadioState& state, std::string_view parameters) {
  // The second digit is stored and read back but does not hold the dial: the dial handlers ask for
  // dial_locked alone.
  if (parameters.empty()) {
    return answered(std::string("LK") + flag(state.dial_locked) + flag(state.second_lock) + ";",
                    state.dial_locked ? "the dial is locked" : "the dial is free");
  }
  // Both digits are checked before either is stored, so LK12 changes neither lock.
  if (parameters.size() != 2 || (parameters[0] != '0' && parameters[0] != '1') ||
      (parameters[1] != '0' && parameters[1] != '1')) {
    return refused("LK takes two digits, 0 or 1 each");
  }
  state.dial_locked = parameters[0] == '1';
  state.second_lock = parameters[1] == '1';
  return done(std::string(state.dial_locked ? "dial locked" : "dial unlocked") +
              (state.second_lock ? ", second lock on" : ""));
}

// Adds the query some later models have. Where the model lacks it, empty parameters go on to
// set_rit_or_xit, which refuses them.
Outcome rit_or_xit(RadioState& state, const Model& model, std::string_view name,
                   std::string_view parameters) {
  bool& setting = name == "RT" ? state.rit : state.xit;
  if (parameters.empty() && model.rit_xit_query) {
    const std::string what = name == "RT" ? "RIT" : "XIT";
    return answered(std::string(name) + flag(setting) + ";",
                    what + (setting ? " is on" : " is off"));
  }
  return set_rit_or_xit(setting, name, parameters, state.offset_hz);
}

// RU and RD with five digits: the offset moves by that many Hz; bare, by
// 10 Hz.
Outcome move_offset(RadioState& state, const Model& model, std::string_view name,
                    std::string_view parameters, int direction) {
  // On a model of the bare form, digits are handed on as well, and step_offset refuses them with
  // its own words.
  if (parameters.empty() || model.offset == OffsetForm::bare) {
    return step_offset(state, model, name, parameters, direction);
  }
  if (parameters.size() != 5 || !all_digits(parameters)) {
    return refused(std::string(name) + " takes nothing, or five digits of Hz");
  }
  // Five digits are at most 99999, so the cast to int loses nothing. With an offset of 200,
  // RD00300 gives 200 - 300 = -100.
  const int next = state.offset_hz + direction * static_cast<int>(digits_value(parameters));
  // A move past the limit is refused whole and not shortened to it. The message gives the limit
  // with the sign of the direction asked for.
  if (std::abs(next) > model.offset_limit_hz) {
    return refused("the RIT/XIT offset would pass its limit, " +
                   offset_text(direction * model.offset_limit_hz));
  }
  state.offset_hz = next;
  return done("RIT/XIT offset = " + offset_text(next));
}

Outcome later_clear_offset(RadioState& state, const Model& model, std::string_view parameters) {
  // The test for empty parameters lets a malformed RC through to clear_offset, so that it is
  // refused for its form and not for the switches.
  if (model.clear_needs_rit_or_xit && parameters.empty() && !state.rit && !state.xit) {
    return refused("RC works only while RIT or XIT is on");
  }
  return clear_offset(state, parameters);
}

// RF; the offset as a direction digit (0 up, 1 down) and four digits.
Outcome read_offset(const RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("RF"));
  // The sign goes into its own digit because padded takes unsigned values, hence abs before the
  // cast. An offset of -150 reads "RF10150;" and zero reads "RF00000;". Four digits hold offsets
  // up to 9999 Hz.
  return answered(std::string("RF") + flag(state.offset_hz < 0) +
                      padded(static_cast<Hz>(std::abs(state.offset_hz)), 4) + ";",
                  "RIT/XIT offset is " + offset_text(state.offset_hz));
}

Outcome later_scan(RadioState& state, const Model& model, std::string_view parameters) {
  if (model.scan_two_digits) {
    // The first digit is dropped and the second is judged by set_scan, so "02" passes here and is
    // refused there.
    if (parameters.size() != 2 || parameters[0] != '0') return refused("SC takes 00 or 01");
    return set_scan(state, parameters.substr(1));
  }
  return set_scan(state, parameters);
}

// AC: a (receive through the tuner), b (the tuner in line for transmit), c
// (1 starts tuning). AC; answers with c 0, as tuning ends at once.
Outcome tuner(RadioState& state, const Model& model, std::string_view parameters) {
  // Models of the ac_space form answer with a blank here, as they have no digit for receiving
  // through the tuner.
  const char first = model.tuner == TunerForm::ac_space ? ' ' : flag(state.tuner_receive);
  // The ac_start form has no query, so on such a model a bare AC falls through to the refusal at
  // the end.
  if (parameters.empty() && model.tuner != TunerForm::ac_start) {
    return answered(std::string("AC") + first + flag(state.tuner_on) + "0;",
                    state.tuner_on ? "the tuner is in line" : "the tuner is out of line");
  }
  if (parameters == "111" && model.tuner != TunerForm::ac_space) {
    if (const auto why = cannot_transmit(state, model)) {
      return refused(*why + ": the tuner cannot tune");
    }
    // Starting the tuner also puts it in line for both directions, so the next AC; on a model with
    // the query shows both digits set.
    state.tuner_on = true;
    state.tuner_receive = true;
    ++state.tunings;
    state.tuned_at_hz = transmit_hz(state);
    return done("tuner started, tuned at " + khz_text(state.tuned_at_hz));
  }
  if (model.tuner != TunerForm::ac_start) {
    const std::string on = model.tuner == TunerForm::ac_space ? " 10" : "110";
    // What takes the tuner out of line differs in its first character, which the model supplies;
    // two zeros follow it.
    const std::string off = std::string(1, model.tuner_off_first) + "00";
    if (parameters == on || parameters == off) {
      state.tuner_on = parameters == on;
      // Follows the character sent: "110" sets it, " 10" clears it, and an off command starting
      // with 1 leaves receiving through the tuner on while the tuner is out of line for
      // transmitting.
      state.tuner_receive = parameters[0] == '1';
      return done(state.tuner_on ? "tuner in line" : "tuner out of line");
    }
    return refused("AC takes " + on + " (in line), " + off + " (out of line)" +
                   (model.tuner == TunerForm::ac ? " or 111 (tune)" : ""));
  }
  return refused("AC takes 111, to start the tuner");
}

Outcome later_transmit(RadioState& state, const Model& model, std::string_view parameters) {
  // Emptying the local parameters turns a variant into a plain TX for the code below. On a model
  // without the tune form the "2" stays, and transmit refuses it.
  if (parameters == "2" && model.transmit_tune) parameters = {};  // TX2: transmit to tune
  if (parameters == "0" || parameters == "1") {
    // The verdict is done although the state is untouched. This case must come before the refusal
    // below, or a model that swallows TX0 and TX1 would refuse them.
    if (model.transmit_variants_ignored) {
      return done("TX" + std::string(parameters) + " taken, nothing done");
    }
    if (!model.transmit_variants) return refused(takes_nothing("TX"));
    parameters = {};
  }
  // Tested after the variants have been reduced to a plain TX, so a TX1 while transmitting is
  // refused too. Other parameters go on to transmit and are refused for their form.
  if (model.second_transmit_refused && state.transmitting && parameters.empty()) {
    return refused("already transmitting");
  }
  return transmit(state, model, parameters);
}

// With parameters the command goes to receive even when already receiving, so the refusal names
// the form as the cause.
Outcome later_receive(RadioState& state, const Model& model, std::string_view parameters) {
  if (model.redundant_receive_refused && !state.transmitting && parameters.empty()) {
    return refused("already receiving");
  }
  return receive(state, parameters);
}

// PB: PBn; plays voice channel n, PB0; stops; on the TS-890 and TS-990
// PB01; shows the list, PB1n5; plays channel n and PB1n0; stops it.
Outcome play_back(RadioState& state, const Model& model, std::string_view parameters) {
  // The limit is compared as a character, which holds for up to nine voice channels.
  if (model.voice == VoiceForm::pb) {
    if (parameters.size() != 1 || parameters[0] < '0' ||
        parameters[0] > digit(model.voice_channels)) {
      return refused("PB takes one digit, 0 (stop) to " + std::to_string(model.voice_channels));
    }
    // One number tells what plays, 0 for nothing, so starting a channel replaces the one before
    // it.
    state.voice_playing = parameters[0] - '0';
    return done(state.voice_playing == 0 ? "voice stopped"
                                         : "voice channel " + std::string(parameters) + " playing");
  }
  if (parameters == "01") return done("voice message list shown");
  // The size test comes first, as the rest reads three characters. A channel of 0 is excluded
  // here, since 0 stands for nothing playing.
  if (parameters.size() == 3 && parameters[0] == '1' && parameters[1] >= '1' &&
      parameters[1] <= digit(model.voice_channels) &&
      (parameters[2] == '5' || parameters[2] == '0')) {
    const int channel = parameters[1] - '0';
    if (parameters[2] == '5') {
      state.voice_playing = channel;
      return done("voice channel " + std::to_string(channel) + " playing");
    }
    // Stopping a channel that is not playing leaves the other one alone: with channel 2 playing,
    // PB130 is accepted and 2 goes on.
    if (state.voice_playing == channel) state.voice_playing = 0;
    return done("voice channel " + std::to_string(channel) + " stopped");
  }
  return refused("PB takes 01 (list), 1n5 (play n) or 1n0 (stop n), n 1 to " +
                 std::to_string(model.voice_channels));
}

Outcome later_auto_information(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters.empty()) {
    // The refusal stands apart from the one for a bad digit, so the log tells a missing query from
    // a wrong value.
    if (!model.auto_information_query) return refused("no AI query on this radio");
    return answered(
        std::string("AI") + (state.auto_information ? model.auto_information_on : '0') + ";",
        state.auto_information ? "auto information is on" : "auto information is off");
  }
  // Just the model's own digit switches it on. If that is 2, AI1 is refused and the flag keeps its
  // value.
  if (parameters.size() != 1 ||
      (parameters[0] != '0' && parameters[0] != model.auto_information_on)) {
    return refused(std::string("AI takes 0 or ") + model.auto_information_on);
  }
  state.auto_information = parameters[0] != '0';
  return done(state.auto_information ? "auto information on" : "auto information off");
}

// The bank character of a channel: its hundreds digit, or the model's
// blank-or-zero below 100.
char bank_of(const Model& model, int channel) {
  // Right for channels up to 999. Channel 117 gives '1', and the two digits 17 follow from the
  // caller; channel 5 gives the model's own character.
  return channel < 100 ? model.bank : digit(channel / 100);
}

// MC on later models: a bank (blank or digit, the hundreds) and two digits;
// MC; answers the same way.
Outcome later_select_channel(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(
        std::string("MC") + bank_of(model, state.channel) + two_digits(state.channel % 100) + ";",
        channel_words(state, state.channel) + " selected");
  }
  if (parameters.size() != 3 ||
      !(parameters[0] == ' ' || (parameters[0] >= '0' && parameters[0] <= '9')) ||
      !all_digits(parameters.substr(1))) {
    return refused("MC takes a bank (a blank or a digit) and two channel digits");
  }
  // A blank counts as hundreds 0, so " 05" and "005" both mean channel 5, and "117" gives 1 * 100
  // + 17 = 117.
  const int hundreds = parameters[0] == ' ' ? 0 : parameters[0] - '0';
  const int number = hundreds * 100 + static_cast<int>(digits_value(parameters.substr(1)));
  // Three digits reach 999, which may be more than the model has. This check keeps state.channel a
  // valid index for selected_channel, which does not test it.
  if (number >= model.channels) {
    return refused("channel " + std::to_string(number) + " does not exist");
  }
  state.channel = number;
  if (state.function == Function::memory) recall(state);
  return done(channel_words(state, state.channel) + " selected");
}

// MN: p (0 main, 1 sub) and three digits; recalls the channel.
Outcome memory_number(RadioState& state, const Model& model, std::string_view parameters) {
  if (parameters.empty() || (parameters[0] != '0' && parameters[0] != '1')) {
    return refused("MN takes 0 or 1 (main or sub), then three channel digits");
  }
  // The receiver digit is echoed in the answer but chooses nothing: there is one selected channel
  // for both.
  if (parameters.size() == 1) {
    return answered(
        std::string("MN") + parameters[0] + padded(static_cast<Hz>(state.channel), 3) + ";",
        channel_words(state, state.channel) + " selected");
  }
  if (parameters.size() != 4 || !all_digits(parameters.substr(1))) {
    return refused("MN takes 0 or 1 and three channel digits");
  }
  const int number = static_cast<int>(digits_value(parameters.substr(1)));
  if (number >= model.channels) {
    return refused("channel " + std::to_string(number) + " does not exist");
  }
  state.channel = number;
  // Unlike MC, which just selects, MN also switches to memory function. The new channel must be in
  // the state before recall, which reads the channel's mode from it.
  state.function = Function::memory;
  recall(state);
  return done(channel_words(state, state.channel) + " recalled");
}

// Puts one half of a channel, as the later MW forms give it.
Outcome store_half(RadioState& state, const Model& model, int number, bool transmit_half, Hz hz,
                   int mode) {
  // As with the TS-440's MW, zero for both values skips the checks so that the channel can be
  // emptied. A transmit half is taken for any channel number here, without the TS-440's limit to
  // 90 and up.
  const bool empties = hz == 0 && mode == 0;
  if (!empties) {
    if (!in_receiver_range(model, hz)) return refused(outside_receiver(model, hz));
    // The range is tested before the lookup because digit gives a character other than a digit
    // above 9. Mode 0 with a real frequency is refused here.
    if (mode < 1 || mode > 9 || model.modes.find(digit(mode)) == std::string_view::npos) {
      return refused("mode " + std::to_string(mode) + " does not exist");
    }
  }
  return put_channel(state, number, transmit_half, hz, mode);
}

// For one character inside a longer layout; switch_value is for parameters that are nothing but a
// switch.
bool is_switch(char c) { return c == '0' || c == '1'; }

// MW in the TS-450's form: 0 or 1, a bank (blank or digit), two channel
// digits, eleven digits of Hz, the mode, lockout, tone (0/1), two tone
// digits and a blank (K@8319dc5:6077-6102).
Outcome write_channel_450(RadioState& state, const Model& model, std::string_view p) {
  // The length comes first, as the layout test below indexes up to p[20].
  if (p.size() != 21)
    return refused("MW takes 21 characters after MW, not " + std::to_string(p.size()));
  if (!is_switch(p[0]) || !(p[1] == ' ' || (p[1] >= '0' && p[1] <= '9')) ||
      !all_digits(p.substr(2, 2)) || !all_digits(p.substr(4, frequency_digits)) ||
      !all_digits(p.substr(15, 1)) || !is_switch(p[16]) || !is_switch(p[17]) ||
      !all_digits(p.substr(18, 2)) || p[20] != ' ') {
    return refused(
        "MW takes 0 or 1, a bank, two channel digits, eleven digits of Hz, the mode, "
        "lockout, tone, two tone digits and a blank");
  }
  // Lockout and tone are checked for their form and then dropped: a channel keeps just frequencies
  // and modes.
  return store_half(state, model, static_cast<int>(digits_value(p.substr(2, 2))), p[0] == '1',
                    digits_value(p.substr(4, frequency_digits)), p[15] - '0');
}

// MW in the TS-2000's form (ts2000.c@8319dc5:1630-1646): 0 or 1, three
// channel digits, eleven digits of Hz, mode, lockout, tone type, tone
// number (2), CTCSS number (2), DCS code (3), reverse, shift, offset (9),
// "0" and the step digit, the group digit, and a name of up to 8.
Outcome write_channel_2000(RadioState& state, const Model& model, std::string_view p) {
  // The half, three of channel, eleven of frequency and the mode make 16; the fields after the
  // mode add 1 + 1 + 2 + 2 + 3 + 1 + 1 + 9 + 2 + 1 = 23, which gives 39. The name may add up to 8
  // more.
  constexpr std::size_t fixed = 39;
  if (p.size() < fixed || p.size() > fixed + 8) {
    return refused("MW takes 39 to 47 characters after MW, not " + std::to_string(p.size()));
  }
  // The first run of 15 digits covers channel, frequency and mode, the second everything from
  // lockout to the end of the text, so each character of the fixed part is tested before it is
  // used.
  if (!is_switch(p[0]) || !all_digits(p.substr(1, 3 + frequency_digits + 1)) ||
      !all_digits(p.substr(16, fixed - 16))) {
    return refused(
        "MW takes 0 or 1, three channel digits, eleven digits of Hz and the "
        "TS-2000's digit fields");
  }
  const int number = static_cast<int>(digits_value(p.substr(1, 3)));
  if (number >= model.channels)
    return refused("channel " + std::to_string(number) + " does not exist");
  // The fields after the mode and the name are not stored, so a later MR reads zeros in their
  // place.
  return store_half(state, model, number, p[0] == '1', digits_value(p.substr(4, frequency_digits)),
                    p[15] - '0');
}

// MR in the later forms: 0 or 1, a bank (blank or hundreds digit) and two
// digits; answered in the model's MW layout (K@8319dc5:5908-5935;
// ts2000.c@8319dc5:1202-1238).
Outcome read_channel_later(const RadioState& state, const Model& model, std::string_view p) {
  if (p.size() != 4 || !is_switch(p[0]) || !(p[1] == ' ' || (p[1] >= '0' && p[1] <= '9')) ||
      !all_digits(p.substr(2))) {
    return refused("MR takes 0 or 1, a bank (a blank or a digit) and two channel digits");
  }
  // "0117" asks for the receive half of channel 1 * 100 + 17 = 117; a blank bank counts as 0.
  const int number =
      (p[1] == ' ' ? 0 : p[1] - '0') * 100 + static_cast<int>(digits_value(p.substr(2)));
  // Needed before the lookup below, which does not check its index.
  if (number >= model.channels)
    return refused("channel " + std::to_string(number) + " does not exist");
  const Channel& channel = state.channels[static_cast<std::size_t>(number)];
  const bool transmit_half = p[0] == '1';
  const Hz hz = transmit_half ? channel.transmit_hz : channel.hz;
  const int mode = transmit_half ? channel.transmit_mode : channel.mode;
  // The bank comes back as it was asked (K@8319dc5:5929-5930: "MR0 17...").
  std::string reply = std::string("MR") + p[0] + p[1] + two_digits(number % 100) +
                      padded(hz, frequency_digits) + digit(mode);
  // The tail fills the layout up to the length of the model's MW: 16 characters plus 23 zeros is
  // 39 for the TS-2000 form, and 16 plus five is 21 for the other.
  reply += model.write == WriteForm::ts2000 ? std::string(23, '0') : "0000 ";
  return answered(reply + ";", channel_words(state, number));
}

// Most lines ask for the name and for the model's form of that command. A name this model lacks
// matches none of them and ends in the refusal at the bottom, like an unknown one. A new form
// therefore needs its own line here, or its command is refused.
Outcome later_command(RadioState& state, const Model& model, std::string_view name,
                      std::string_view parameters) {
  const bool fr_ft = model.selection == Selection::fr_ft;
  if (name == "FA") return vfo_frequency(state, model, 'A', parameters);
  if (name == "FB") return vfo_frequency(state, model, 'B', parameters);
  if (name == "FR" && fr_ft) return receive_function(state, model, parameters);
  if (name == "FT" && fr_ft) return transmit_function(state, parameters);
  if (name == "CB" && model.selection == Selection::cb) return control_band(state, parameters);
  if (name == "TB" && model.split == SplitForm::tb) return transmit_band(state, parameters);
  if (name == "SP" && model.split == SplitForm::sp_set_up) return split_setting(state, parameters);
  if (name == "MD" && model.mode_form == ModeForm::md) return later_mode(state, model, parameters);
  if (name == "OM" && model.mode_form == ModeForm::om)
    return operating_mode(state, model, parameters);
  if (name == "SF" && model.sf) return set_frequency_and_mode(state, model, parameters);
  if (name == "DA" && model.data_mode) return data_mode(state, parameters);
  if ((name == "UP" || name == "DN") && model.dial) {
    return later_dial_step(state, model, name, parameters, name == "UP" ? +1 : -1);
  }
  if (name == "LK" && model.lock == LockForm::one_digit) return set_lock(state, parameters);
  if (name == "LK" && model.lock == LockForm::two_digits) return two_digit_lock(state, parameters);
  if ((name == "RT" || name == "XT") && model.rit_xit)
    return rit_or_xit(state, model, name, parameters);
  // RU, RD and RC are there for each later model; what varies between models is decided inside the
  // handlers.
  if (name == "RU") return move_offset(state, model, name, parameters, +1);
  if (name == "RD") return move_offset(state, model, name, parameters, -1);
  if (name == "RC") return later_clear_offset(state, model, parameters);
  if (name == "RF" && model.offset_query) return read_offset(state, parameters);
  if (name == "SC") return later_scan(state, model, parameters);
  if (name == "AC" && (model.tuner == TunerForm::ac || model.tuner == TunerForm::ac_space ||
                       model.tuner == TunerForm::ac_start)) {
    return tuner(state, model, parameters);
  }
  if (name == "TX") return later_transmit(state, model, parameters);
  if (name == "RX") return later_receive(state, model, parameters);
  if (name == "VR" && model.voice == VoiceForm::vr) return voice_recall(state, parameters);
  if (name == "PB" && (model.voice == VoiceForm::pb || model.voice == VoiceForm::pb_list)) {
    return play_back(state, model, parameters);
  }
  if (name == "AI") return later_auto_information(state, model, parameters);
  if (name == "ID") {
    if (!parameters.empty()) return refused(takes_nothing("ID"));
    // The text is sent as it stands with no ";" added, so model.id has to be the whole reply. The
    // same goes for the firmware text below.
    return answered(std::string(model.id), "identity: " + std::string(model.unknown_word));
  }
  if (name == "IF") {
    if (!parameters.empty()) return refused(takes_nothing("IF"));
    return answered(status_answer(state, model), "status");
  }
  // Stands before the line that answers PS, so a model with both settings stays silent. The
  // ignored verdict keeps it apart from a refusal, which would send "?;".
  if (name == "PS" && model.power_silent) {
    return {Verdict::ignored, "", "PS: no answer, as it has none"};
  }
  if (name == "PS" && model.power_query) {
    // PS; and PS1; are accepted, and PS0; is refused because this radio cannot be switched off
    // over the line.
    if (parameters.empty()) return answered("PS1;", "the radio is on");
    if (parameters == "1") return done("already on");
    return refused("the virtual radio stays on: PS takes 1");
  }
  if ((name == "FW" || name == "SL") && model.filter_readings) {
    // The filters are not modelled: FW; and SL; read fixed values in the
    // lengths ts570.c:110-143 checks (FW and 4 digits, SL and 2), and a
    // setting is taken without effect.
    if (parameters.empty()) {
      return answered(name == "FW" ? "FW0500;" : "SL00;", "filter (fixed)");
    }
    if (!all_digits(parameters) || parameters.size() != (name == "FW" ? 4u : 2u)) {
      return refused(std::string(name) +
                     (name == "FW" ? " takes four digits" : " takes two digits"));
    }
    return {Verdict::done, "", "filter setting taken; filters are not modelled"};
  }
  // SA with parameters does not match here and goes on to the refusal at the end.
  if (name == "SA" && model.satellite_query && parameters.empty()) {
    // Satellite mode is off; Hamlib reads only the digit after SA
    // (kenwood.c:1196-1215) and simts990.c:259-261 answers "SA0;".
    return answered("SA0;", "satellite mode is off");
  }
  if (name == "FV" && !model.firmware.empty()) {
    if (!parameters.empty()) return refused(takes_nothing("FV"));
    return answered(std::string(model.firmware), "firmware version");
  }
  if (name == "MC" && model.recall == RecallForm::mc)
    return later_select_channel(state, model, parameters);
  if (name == "MN" && model.recall == RecallForm::mn)
    return memory_number(state, model, parameters);
  if (name == "MW" && model.write == WriteForm::ts450)
    return write_channel_450(state, model, parameters);
  if (name == "MW" && model.write == WriteForm::ts2000)
    return write_channel_2000(state, model, parameters);
  // MR has no field of its own: its answer uses the MW layout, so it exists on the models that
  // have one of these two.
  if (name == "MR" && (model.write == WriteForm::ts450 || model.write == WriteForm::ts2000)) {
    return read_channel_later(state, model, parameters);
  }
  // The name can be any two bytes, so it goes through printable before it reaches the log.
  return refused(printable(name) + " is not a " + std::string(model.unknown_word) + " command");
}

// Serves one radio, so names are matched without asking the model what it has. The model is still
// passed on where limits such as the receiver's range are needed.
Outcome ts440_command(RadioState& state, const Model& model, std::string_view name,
                      std::string_view parameters) {
  if (name == "FA") return vfo_frequency(state, model, 'A', parameters);
  if (name == "FB") return vfo_frequency(state, model, 'B', parameters);
  if (name == "FN") return select_function(state, parameters);
  if (name == "MD") return set_mode(state, parameters);
  if (name == "UP") return dial_step(state, model, name, parameters, +1);
  if (name == "DN") return dial_step(state, model, name, parameters, -1);
  if (name == "LK") return set_lock(state, parameters);
  if (name == "RT") return set_rit_or_xit(state.rit, name, parameters, state.offset_hz);
  if (name == "XT") return set_rit_or_xit(state.xit, name, parameters, state.offset_hz);
  if (name == "RU") return step_offset(state, model, name, parameters, +1);
  if (name == "RD") return step_offset(state, model, name, parameters, -1);
  if (name == "RC") return clear_offset(state, parameters);
  if (name == "SP") return set_split(state, parameters);
  if (name == "SC") return set_scan(state, parameters);
  if (name == "AT") return start_tuner(state, model, parameters);
  if (name == "TX") return transmit(state, model, parameters);
  if (name == "RX") return receive(state, parameters);
  if (name == "VR") return voice_recall(state, parameters);
  if (name == "AI") return set_auto_information(state, parameters);
  if (name == "ID") {
    if (!parameters.empty()) return refused(takes_nothing("ID"));
    return answered(std::string(model.id), "identity: TS-440");
  }
  if (name == "IF") return report_status(state, model, parameters);
  if (name == "MC") return select_channel(state, parameters);
  if (name == "MW") return write_channel(state, model, parameters);
  if (name == "MR") return read_channel(state, parameters);
  return refused(printable(name) + " is not a TS-440 command");
}

}  // namespace

// Shorthand for callers without a model of their own.
Outcome apply_command(RadioState& state, std::string_view command) {
  return apply_command(state, default_model(), command);
}

Outcome apply_command(RadioState& state, const Model& model, std::string_view command) {
  if (command.empty()) return {Verdict::ignored, "", "empty command, ignored"};
  // A lone "?" can only be the radio's own answer coming back (a line left
  // echoing); answering it would start an endless exchange.
  if (command == "?") return {Verdict::ignored, "", "our own \"?\" came back; ignored"};
  // Needed before the split below: substr(2) throws std::out_of_range on text shorter than two
  // characters.
  if (command.size() < 2) {
    return refused(printable(command) + " is not a " + std::string(model.unknown_word) +
                   " command");
  }
  // Both views point into the caller's text, which must live until the call returns; the Outcome
  // keeps strings of its own. Names are compared exactly, so "fa" is not FA.
  const std::string_view name = command.substr(0, 2);
  const std::string_view parameters = command.substr(2);
  // The layout of the status answer also decides which table applies: a model with the TS-440's
  // layout gets the TS-440's commands.
  if (model.status == StatusLayout::ts440) return ts440_command(state, model, name, parameters);
  return later_command(state, model, name, parameters);
}

// Takes no state, as nothing of the command is carried out.
Outcome overlong_command() { return refused("too long for a command; dropped up to its \";\""); }

// The fields have fixed places, 38 characters in all with "IF" and ";", so a client can cut the
// answer by position. The channel number is filled in even while a VFO is in use.
std::string status_answer(const RadioState& state) {
  std::string answer = "IF" + padded(dial_hz(state), frequency_digits) + "     ";
  // The sign is written apart because padded takes unsigned values. An offset of zero shows as
  // +0000.
  answer += state.offset_hz < 0 ? '-' : '+';
  answer += padded(static_cast<Hz>(std::abs(state.offset_hz)), 4);
  answer += flag(state.rit);
  answer += flag(state.xit);
  answer += '0';  // the memory bank: the TS-440 has one
  answer += two_digits(state.channel);
  answer += flag(state.transmitting);
  answer += digit(state.mode);
  answer += digit(static_cast<int>(state.function));
  answer += flag(state.scanning);
  answer += flag(state.split);
  answer += "    ;";  // the tone fields of later radios: blank on a TS-440
  return answer;
}

std::string status_answer(const RadioState& state, const Model& model) {
  if (model.status == StatusLayout::ts440) {
    const std::string answer = status_answer(state);
    // Cuts off the last five characters, the four blanks and the ";", and puts the model's own
    // tail there. If the end of the answer above changes its length, the 5 here must change with
    // it.
    return answer.substr(0, answer.size() - 5) + std::string(model.status_tail) + ";";
  }
  std::string answer = "IF" + padded(dial_hz(state), frequency_digits);
  const Hz offset = static_cast<Hz>(std::abs(state.offset_hz));
  // Both layouts fill ten characters, 4 + 1 + 5 here and 5 + 1 + 4 below, as the TS-440's answer
  // does. The fields after them therefore keep the same places in every layout.
  if (model.status == StatusLayout::four_digit) {
    // #341, #342: a step of four digits, the offset as sign and 5 digits.
    answer += "0000";
    answer += state.offset_hz < 0 ? '-' : '+';
    answer += padded(offset, 5);
  } else {
    // simts890.c:224-238: five blanks, "% 05d" (a blank for plus).
    answer += "     ";
    // Zero counts as positive and gets the blank.
    answer += state.offset_hz < 0 ? '-' : ' ';
    answer += padded(offset, 4);
  }
  answer += flag(state.rit);
  answer += flag(state.xit);
  // Bank and two digits make one number: channel 117 is sent as "117", channel 5 as the model's
  // bank character and "05".
  answer += bank_of(model, state.channel);
  answer += two_digits(state.channel % 100);
  answer += flag(state.transmitting);
  // Modes from 10 up must go out as one letter, or every field behind them would move by one
  // place.
  answer += mode_char(state.mode);
  answer += digit(static_cast<int>(state.function));
  answer += flag(state.scanning);
  answer += flag(state.split);
  answer += "0000;";  // tone off, tone number 00, and P15 (always 0)
  return answer;
}

// The command comes without its ";", which is put back here. A refused FA123 gives "FA123;  ?; FA
// takes exactly eleven digits of Hz, not 3 characters". Answers need no such mark, as answered has
// already put the reply into the effect.
std::string log_line(std::string_view command, const Outcome& outcome) {
  std::string line = printable(command) + ";  ";
  if (outcome.verdict == Verdict::refused) line += "?; ";
  return line + outcome.effect;
}

}  // namespace zorvik::radio
