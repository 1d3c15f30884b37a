/*
 * Carries out one command, given without its ";", on a RadioState and returns an Outcome: the
 * verdict, the answer to send and words for the log. apply_command picks a handler by the first
 * two characters and passes it the rest as parameters. Handlers make their checks before they
 * write, so a refused command leaves the state as it was. log_line turns the command and its
 * Outcome into log text. status_answer builds the IF answer, which also serves as the frame
 * respond sends unasked.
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

// A command that is carried out sends no reply; only its effect is logged.
Outcome done(std::string effect) { return {Verdict::done, "", std::move(effect)}; }

// The reply goes into the log words too, so a query's line shows what was sent: "VFO A is
// 14000.000 kHz (answer FA00014000000;)".
Outcome answered(std::string reply, const std::string& effect) {
  return {Verdict::answered, reply, effect + " (answer " + reply + ")"};
}

// Every refusal sends the same "?;", so the reason is found in the log alone.
Outcome refused(std::string reason) { return {Verdict::refused, "?;", std::move(reason)}; }

bool all_digits(std::string_view text) {
  // Without this an empty text would pass, as the loop would find nothing wrong.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Expects text that all_digits has passed. The callers give it two or eleven digits, at most
// 99'999'999'999, which fits 64 bits with room to spare.
Hz digits_value(std::string_view digits) {
  Hz value = 0;
  for (const char c : digits) value = value * 10 + static_cast<Hz>(c - '0');
  return value;
}

// The width is a minimum, not a cut: 14111510 at width 11 gives "00014111510", while a longer
// number keeps all its digits. The buffer holds the 20 digits of the largest 64-bit value.
std::string padded(Hz value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*llu", width, static_cast<unsigned long long>(value));
  return text;
}

std::string two_digits(int channel) { return padded(static_cast<Hz>(channel), 2); }

// Right for 0 to 9 only; a larger value would give some other character.
char digit(int value) { return static_cast<char>('0' + value); }

char flag(bool on) { return on ? '1' : '0'; }

// A switch's parameter: exactly one digit, 0 or 1.
std::optional<bool> switch_value(std::string_view parameters) {
  if (parameters == "0") return false;
  if (parameters == "1") return true;
  // Empty parameters end here too, so handlers with a query form must test for empty first, and
  // the others refuse.
  return std::nullopt;
}

std::string takes_a_switch(std::string_view name) {
  return std::string(name) + " takes one digit, 0 or 1";
}

std::string takes_nothing(std::string_view name) {
  return std::string(name) + " takes no parameters";
}

// The index is unchecked. MC's two digits and the wrap in dial_step keep it within 0 to 99.
Channel& selected_channel(RadioState& state) {
  return state.channels[static_cast<std::size_t>(state.channel)];
}

// In memory function the radio works on the selected channel, in its mode.
void recall(RadioState& state) {
  const Channel& channel = selected_channel(state);
  // An empty channel has mode 0, so it leaves the current mode alone; copying it would put the
  // radio in mode "none".
  if (channel.hz != 0) state.mode = channel.mode;
}

std::string channel_words(const RadioState& state, int number) {
  const Channel& channel = state.channels[static_cast<std::size_t>(number)];
  std::string words = "channel " + two_digits(number);
  if (channel.hz == 0) return words + " (empty)";
  return words + ": " + khz_text(channel.hz) + " " + mode_name(channel.mode);
}

std::string on_the_dial(const RadioState& state) {
  // A channel may be empty and have no frequency to show, so memory function gets the channel's
  // own words.
  if (state.function == Function::memory) return "memory, " + channel_words(state, state.channel);
  return function_name(state.function) + " " + khz_text(dial_hz(state));
}

Hz& vfo_in_use(RadioState& state) {
  // Memory function would fall to VFO A here, so callers deal with it beforehand, as dial_step
  // does.
  return state.function == Function::vfo_b ? state.vfo_b_hz : state.vfo_a_hz;
}

// Both limits are accepted: 100'000 and 30'000'000 Hz are in range.
bool in_receiver_range(Hz hz) { return hz >= lowest_hz && hz <= highest_hz; }

std::string outside_receiver(Hz hz) {
  return khz_text(hz) + " is outside the receiver's 100 kHz to 30 MHz";
}

// FA and FB: read, or set from exactly eleven digits of Hz.
Outcome vfo_frequency(RadioState& state, char vfo, std::string_view parameters) {
  // A reference, so that one piece of code both reads and sets whichever VFO was named.
  Hz& hz = vfo == 'A' ? state.vfo_a_hz : state.vfo_b_hz;
  const std::string name = std::string("VFO ") + vfo;
  const std::string command = std::string("F") + vfo;
  if (parameters.empty())
    return answered(command + padded(hz, frequency_digits) + ";", name + " is " + khz_text(hz));
  // Leading zeros are required: "14111510" has eight characters and is refused, "00014111510" is
  // taken. The fixed length also keeps digits_value from overflowing.
  if (parameters.size() != static_cast<std::size_t>(frequency_digits) || !all_digits(parameters)) {
    return refused(command + " takes exactly eleven digits of Hz, not " +
                   std::to_string(parameters.size()) + " characters");
  }
  const Hz value = digits_value(parameters);
  if (!in_receiver_range(value)) return refused(outside_receiver(value));
  hz = value;
  return done(name + " = " + khz_text(hz));
}

Outcome select_function(RadioState& state, std::string_view parameters) {
  if (parameters.size() != 1 || parameters[0] < '0' || parameters[0] > '2') {
    return refused("FN takes one digit: 0 VFO A, 1 VFO B, 2 memory");
  }
  // The enumerators have the values 0, 1 and 2, the very digits just checked, so the cast always
  // gives a named function.
  state.function = static_cast<Function>(parameters[0] - '0');
  // Entering memory takes over the channel's mode. Nothing restores the earlier one on return to a
  // VFO.
  if (state.function == Function::memory) recall(state);
  return done("function = " + on_the_dial(state));
}

Outcome set_mode(RadioState& state, std::string_view parameters) {
  if (parameters.empty()) {
    return answered(std::string("MD") + digit(state.mode) + ";",
                    "mode is " + mode_name(state.mode));
  }
  if (parameters.size() != 1 || !all_digits(parameters))
    return refused("MD takes one digit, 1 to 6");
  const int mode = parameters[0] - '0';
  // A single digit outside 1 to 6 gets this far and has its own reason: "7" gives "mode 7 does not
  // exist".
  if (mode < lowest_mode || mode > highest_mode) {
    return refused("mode " + std::to_string(mode) + " does not exist");
  }
  // In memory function this does not alter the stored channel, so the next recall brings that
  // channel's mode back.
  state.mode = mode;
  return done("mode = " + mode_name(mode));
}

// UP and DN: 10 Hz on a VFO, one channel (round from 99 to 00) in memory.
Outcome dial_step(RadioState& state, std::string_view name, std::string_view parameters,
                  int direction) {
  if (!parameters.empty()) return refused(takes_nothing(name));
  // The lock is tested here alone, so FA, FB and MC still work while it is on.
  if (state.dial_locked) return refused("the dial is locked (LK1)");
  if (state.function == Function::memory) {
    // Adding channel_count first keeps the sum from going negative: from 00 down, (0 - 1 + 100) %
    // 100 is 99; from 99 up, (99 + 1 + 100) % 100 is 0.
    state.channel = (state.channel + direction + channel_count) % channel_count;
    recall(state);
    return done(channel_words(state, state.channel) + " selected");
  }
  Hz& hz = vfo_in_use(state);
  // The value is unsigned, but a VFO within the receiver's range is at least 100'000, so taking
  // off 10 cannot wrap. At 30'000'000 a step up gives 30'000'010, which is refused and leaves the
  // VFO where it was.
  const Hz next = direction > 0 ? hz + dial_step_hz : hz - dial_step_hz;
  if (!in_receiver_range(next)) return refused(outside_receiver(next));
  hz = next;
  return done(function_name(state.function) + " = " + khz_text(hz));
}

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

// The setting is the state's RIT or XIT switch, chosen by apply_command. The offset is shared by
// both and is passed only for the log words.
Outcome set_rit_or_xit(bool& setting, std::string_view name, std::string_view parameters,
                       int offset_hz) {
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch(name));
  setting = *on;
  const std::string what = name == "RT" ? "RIT" : "XIT";
  return done(what + (*on ? " on, offset " + offset_text(offset_hz) : " off"));
}

Outcome step_offset(RadioState& state, std::string_view name, std::string_view parameters,
                    int direction) {
  if (!parameters.empty()) return refused(takes_nothing(name));
  const int next = state.offset_hz + direction * offset_step_hz;
  // The limit itself can be reached: 1260 + 10 is taken, 1270 + 10 is refused. Steps back towards
  // zero still work from there.
  if (std::abs(next) > offset_limit_hz) {
    return refused("the RIT/XIT offset is at its limit, " + offset_text(state.offset_hz));
  }
  state.offset_hz = next;
  return done("RIT/XIT offset = " + offset_text(next));
}

Outcome clear_offset(RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("RC"));
  // The RIT and XIT switches keep their settings; only the shared offset goes to zero.
  state.offset_hz = 0;
  return done("RIT/XIT offset cleared");
}

Outcome set_split(RadioState& state, std::string_view parameters) {
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("SP"));
  // SP0 is refused here as well as SP1. A split set earlier stays in the state during memory
  // function, where transmit_hz takes no account of it.
  if (state.function == Function::memory) {
    return refused("split works between VFO A and VFO B, and the radio is in memory function");
  }
  state.split = *on;
  if (!*on) return done("split off");
  const bool on_a = state.function == Function::vfo_a;
  return done(std::string("split on: receive on VFO ") + (on_a ? "A" : "B") + ", transmit on VFO " +
              (on_a ? "B" : "A"));
}

Outcome set_scan(RadioState& state, std::string_view parameters) {
  const auto on = switch_value(parameters);
  if (!on) return refused(takes_a_switch("SC"));
  // Only the flag changes; neither the frequency nor the channel moves here.
  state.scanning = *on;
  if (!*on) return done("scan off");
  return done(state.function == Function::memory ? "scan on, through the memory channels"
                                                 : "scan on, from " + on_the_dial(state));
}

// The radio transmits, and its tuner tunes, on the amateur bands only.
std::optional<std::string> cannot_transmit(const RadioState& state) {
  // This is the frequency with split and XIT applied, not the one on the dial. At 14'350'000 Hz
  // with XIT on and an offset of +10, it is 14'350'010 and outside the band.
  const Hz hz = transmit_hz(state);
  if (hz == 0) return "the selected channel is empty";
  if (!in_amateur_band(hz)) return khz_text(hz) + " is outside the amateur bands";
  return std::nullopt;
}

Outcome start_tuner(RadioState& state, std::string_view parameters) {
  if (parameters != "1") return refused("AT takes 1, to start the tuner");
  // Tested before the count goes up, so a refused start leaves no trace in the state.
  if (const auto why = cannot_transmit(state)) return refused(*why + ": the tuner cannot tune");
  // Each start raises the count, so a second one on the same frequency still counts as a change of
  // state and brings a frame in auto information mode.
  ++state.tunings;
  state.tuned_at_hz = transmit_hz(state);
  return done("tuner started, tuned at " + khz_text(state.tuned_at_hz));
}

Outcome transmit(RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("TX"));
  if (const auto why = cannot_transmit(state)) return refused(*why + ": no transmission");
  // A further TX while transmitting is carried out again but changes nothing, so it brings no auto
  // information frame.
  state.transmitting = true;
  return done("transmitting on " + khz_text(transmit_hz(state)));
}

Outcome receive(RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("RX"));
  state.transmitting = false;
  return done("receiving on " + on_the_dial(state));
}

// The announcement exists only as log words; nothing is sent and the state stays as it was.
Outcome voice_recall(RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("VR"));
  const Hz hz = dial_hz(state);
  if (hz == 0) return done("voice announces channel " + two_digits(state.channel) + ", empty");
  return done("voice announces " + khz_text(hz));
}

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

Outcome identify(std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("ID"));
  return answered("ID004;", "identity: TS-440");
}

Outcome report_status(const RadioState& state, std::string_view parameters) {
  if (!parameters.empty()) return refused(takes_nothing("IF"));
  return answered(status_answer(state), "status");
}

// MC: the bank ("0", or a blank) and two channel digits.
Outcome select_channel(RadioState& state, std::string_view parameters) {
  // The length is tested first, as the tests after it index into the text. "007" and " 07" both
  // select channel 7.
  if (parameters.size() != 3 || (parameters[0] != '0' && parameters[0] != ' ') ||
      !all_digits(parameters.substr(1))) {
    return refused("MC takes 0 and two channel digits");
  }
  state.channel = static_cast<int>(digits_value(parameters.substr(1)));
  // On a VFO the choice is only remembered; its mode is taken over when FN2 enters memory
  // function.
  if (state.function == Function::memory) recall(state);
  return done(channel_words(state, state.channel) + " selected");
}

// MW: "0" (or "1" for the transmit half of a split channel), a blank, two
// channel digits, eleven digits of Hz, the mode digit, "0" and four blanks.
// Zero Hz with mode 0 empties the channel (or its transmit half).
Outcome write_channel(RadioState& state, std::string_view parameters) {
  // Positions: 0 the half, 1 a blank, 2 and 3 the channel, 4 to 14 the hertz, 15 the mode, 16 to
  // 20 the ending. "0 070001411151020    " stores 14111.510 kHz USB in channel 07.
  constexpr std::size_t length = 21;
  if (parameters.size() != length) {
    return refused("MW takes 21 characters after MW, not " + std::to_string(parameters.size()));
  }
  const char half = parameters[0];
  if ((half != '0' && half != '1') || parameters[1] != ' ') {
    return refused("MW starts with 0 (or 1 for a transmit frequency) and a blank");
  }
  // The length check above makes these slices whole; substr throws when it starts beyond the end.
  const std::string_view channel_digits = parameters.substr(2, 2);
  const std::string_view hz_digits = parameters.substr(4, frequency_digits);
  if (!all_digits(channel_digits)) return refused("MW's channel is not two digits");
  if (!all_digits(hz_digits)) return refused("MW's frequency is not eleven digits");
  if (parameters[15] < '0' || parameters[15] > '9') return refused("MW's mode is not a digit");
  if (parameters.substr(16) != "0    ") return refused("MW ends with 0 and four blanks");

  const int number = static_cast<int>(digits_value(channel_digits));
  const Hz hz = digits_value(hz_digits);
  const int mode = parameters[15] - '0';
  const bool transmit_half = half == '1';
  if (transmit_half && number < first_split_channel) {
    return refused("only channels 90 to 99 hold a transmit frequency");
  }
  // Both must be zero. Zero Hz with mode 2 is refused as outside the receiver, and a valid
  // frequency with mode 0 as a mode that does not exist.
  const bool empties = hz == 0 && mode == 0;
  if (!empties) {
    if (!in_receiver_range(hz)) return refused(outside_receiver(hz));
    if (mode < lowest_mode || mode > highest_mode) {
      return refused("mode " + std::to_string(mode) + " does not exist");
    }
  }

  // All checks are done by now, so the writes below cannot leave a channel half changed.
  Channel& channel = state.channels[static_cast<std::size_t>(number)];
  const std::string name = "channel " + two_digits(number);
  // This half returns early, as recall uses only the receive mode and has nothing to take over
  // from it.
  if (transmit_half) {
    channel.transmit_hz = hz;
    channel.transmit_mode = mode;
    return done(empties ? name + " transmit frequency cleared"
                        : name + " transmits on " + khz_text(hz) + " " + mode_name(mode));
  }
  channel.hz = hz;
  channel.mode = mode;
  // Emptying the receive half clears the transmit half with it, while writing a new receive
  // frequency keeps the transmit half.
  if (empties) channel = Channel{};
  // The radio is working on this very channel, so its new mode applies at once. If the channel was
  // just emptied, recall leaves the mode alone.
  if (state.function == Function::memory && number == state.channel) recall(state);
  return done(empties ? name + " cleared" : name + " = " + khz_text(hz) + " " + mode_name(mode));
}

// MR: "0" (or "1" for a split channel's transmit half), a blank or "0", two
// channel digits. Answers in MW's layout.
Outcome read_channel(const RadioState& state, std::string_view parameters) {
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
  // Between "MR" and ";" stand 21 characters that MW accepts as they are, for which the second is
  // a blank even if the query had "0". An empty half reads as zero Hz and mode 0, MW's form for
  // emptying it.
  const std::string reply = std::string("MR") + parameters[0] + " " + two_digits(number) +
                            padded(hz, frequency_digits) + digit(mode) + "0    ;";
  return answered(reply, channel_words(state, number));
}

std::string printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // char may be signed, and a byte from 0x80 up would then be negative and print as a longer
    // number.
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, 0x7F and everything above are written as escapes, so a line feed in a command
    // appears as \x0A and cannot break the log line.
    if (byte >= 0x20 && byte < 0x7f) {
      shown += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    }
  }
  return shown;
}

}  // namespace

Outcome apply_command(RadioState& state, std::string_view command) {
  if (command.empty()) return {Verdict::ignored, "", "empty command, ignored"};
  // A lone "?" can only be the radio's own answer coming back (a line left
  // echoing); answering it would start an endless exchange.
  if (command == "?") return {Verdict::ignored, "", "our own \"?\" came back; ignored"};
  // Names have two characters, so a single one is refused before the text is split.
  if (command.size() < 2) return refused(printable(command) + " is not a TS-440 command");

  const std::string_view name = command.substr(0, 2);
  const std::string_view parameters = command.substr(2);
  if (name == "FA") return vfo_frequency(state, 'A', parameters);
  if (name == "FB") return vfo_frequency(state, 'B', parameters);
  if (name == "FN") return select_function(state, parameters);
  if (name == "MD") return set_mode(state, parameters);
  if (name == "UP") return dial_step(state, name, parameters, +1);
  if (name == "DN") return dial_step(state, name, parameters, -1);
  if (name == "LK") return set_lock(state, parameters);
  if (name == "RT") return set_rit_or_xit(state.rit, name, parameters, state.offset_hz);
  if (name == "XT") return set_rit_or_xit(state.xit, name, parameters, state.offset_hz);
  if (name == "RU") return step_offset(state, name, parameters, +1);
  if (name == "RD") return step_offset(state, name, parameters, -1);
  if (name == "RC") return clear_offset(state, parameters);
  if (name == "SP") return set_split(state, parameters);
  if (name == "SC") return set_scan(state, parameters);
  if (name == "AT") return start_tuner(state, parameters);
  if (name == "TX") return transmit(state, parameters);
  if (name == "RX") return receive(state, parameters);
  if (name == "VR") return voice_recall(state, parameters);
  if (name == "AI") return set_auto_information(state, parameters);
  if (name == "ID") return identify(parameters);
  if (name == "IF") return report_status(state, parameters);
  if (name == "MC") return select_channel(state, parameters);
  if (name == "MW") return write_channel(state, parameters);
  if (name == "MR") return read_channel(state, parameters);
  // Names are compared exactly, so lower-case "fa" ends up here as well.
  return refused(printable(name) + " is not a TS-440 command");
}

// respond uses this in place of apply_command, so no part of an overlong command is carried out.
Outcome overlong_command() { return refused("too long for a command; dropped up to its \";\""); }

// Fields are found by position, so each has a fixed width. The frequency is the dial's, without
// the XIT offset or split, and is eleven zeros for an empty channel.
std::string status_answer(const RadioState& state) {
  std::string answer = "IF" + padded(dial_hz(state), frequency_digits) + "     ";
  // The sign has a place of its own and the size follows without it: -120 gives "-0120", and zero
  // gives "+0000".
  answer += state.offset_hz < 0 ? '-' : '+';
  answer += padded(static_cast<Hz>(std::abs(state.offset_hz)), 4);
  answer += flag(state.rit);
  answer += flag(state.xit);
  answer += '0';  // the memory bank: the TS-440 has one
  answer += two_digits(state.channel);
  answer += flag(state.transmitting);
  answer += digit(state.mode);
  // Sends the enumerator's own value, so renumbering Function would change this answer as well as
  // what FN accepts.
  answer += digit(static_cast<int>(state.function));
  answer += flag(state.scanning);
  answer += flag(state.split);
  answer += "    ;";  // the tone fields of later radios: blank on a TS-440
  return answer;
}

std::string log_line(std::string_view command, const Outcome& outcome) {
  std::string line = printable(command) + ";  ";
  // Only refusals show their reply here, since an answer is already part of the effect's words:
  // "FA0001;  ?; " and then the reason.
  if (outcome.verdict == Verdict::refused) line += "?; ";
  return line + outcome.effect;
}

}  // namespace zorvik::radio
