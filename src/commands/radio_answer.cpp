/*
 * Turns the radio's bytes into complete frames, reads those frames into typed values and words the
 * values for messages and scripts. Bytes go through FrameReader::take first, because the readers
 * expect one whole frame with its ";". Each reader checks length, prefix and terminator before it
 * indexes a field, and gives nothing unless every field it checks is valid. FrameReader alone
 * keeps state between calls; the rest are plain functions of their arguments. Mode names also
 * serve as the validity test for modes, so a change to mode_name's tables changes which status and
 * mode answers are accepted.
 */
#include "commands/radio_answer.h"

#include <cstdlib>

#include "commands/frequency_field.h"

namespace zorvik::commands {

namespace {

// Blanks count as printing, which IF frames need. The cast makes bytes from 0x80 up compare as 128
// to 255 whether or not char is signed.
bool prints(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7f;
}

// Empty text is refused, so a field that passes has a number for digits_value to read.
bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// Does no checking: callers pass text that all_digits has accepted. The longest field read here,
// eleven digits, is far below the 64-bit limit.
std::uint64_t digits_value(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// Does no bounds check, like digit_at and sign_at, so the frame's length must be checked first.
// Anything but '0' or '1' gives nothing, which is distinct from false.
std::optional<bool> switch_at(std::string_view frame, std::size_t position) {
  if (frame[position] == '0') return false;
  if (frame[position] == '1') return true;
  return std::nullopt;
}

std::optional<int> digit_at(std::string_view frame, std::size_t position) {
  const char c = frame[position];
  if (c < '0' || c > '9') return std::nullopt;
  return c - '0';
}

// `value` in at least `width` digits, zeros before it.
std::string padded(std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Each character a blank or a digit: a K3S sends "001 " in [33..36].
bool blanks_or_digits(std::string_view text) {
  return text.find_first_not_of(" 0123456789") == std::string_view::npos;
}

}  // namespace

// An unfinished frame stays in pending_ for the next call, so "IF00" and then "014..." join up.
// Frames are returned with their ";", the form the readers compare against. A ";" with nothing
// before it yields no frame.
std::vector<std::string> FrameReader::take(std::string_view bytes) {
  std::vector<std::string> frames;
  for (const char c : bytes) {
    if (!prints(c)) {
      // Whatever came before a byte that does not print cannot be trusted to
      // belong with what follows it.
      pending_.clear();
      // Skipping ends here too, so the next printing byte begins a new frame.
      overlong_ = false;
      continue;
    }
    if (c == ';') {
      if (!overlong_ && !pending_.empty()) frames.push_back(pending_ + ';');
      pending_.clear();
      overlong_ = false;
      continue;
    }
    if (overlong_) continue;
    // pending_ may grow to 63 characters, which a ";" completes to 64; any other printing
    // character at that point starts the skipping.
    if (pending_.size() + 1 >= longest_frame) {
      // With its ";" this frame would be longer than any answer can be.
      pending_.clear();
      overlong_ = true;
      continue;
    }
    pending_ += c;
  }
  return frames;
}

// Compares whole frames, so a longer answer that merely begins with one of these letters is none.
ShortAnswer short_answer(std::string_view frame) {
  if (frame == "?;") return ShortAnswer::refused_or_busy;
  if (frame == "E;") return ShortAnswer::communication_error;
  if (frame == "O;") return ShortAnswer::not_finished;
  if (frame == "N;") return ShortAnswer::invalid_data;
  return ShortAnswer::none;
}

std::string_view short_answer_meaning(ShortAnswer answer) {
  switch (answer) {
    case ShortAnswer::none:
      break;
    case ShortAnswer::refused_or_busy:
      return "refused, or busy";
    case ShortAnswer::communication_error:
      return "communication error";
    case ShortAnswer::not_finished:
      return "not finished";
    case ShortAnswer::invalid_data:
      return "values not valid";
  }
  return "";
}

std::string_view mode_name(int mode, Family family) {
  // kenwood.h 62-72 (the MD digits), kenwood.c 142-157 (the TS-890's
  // letters, its default table), ts990s.c 92-118; the IC-10 radios take 1
  // to 6 (ic10.c 378-407).
  static const char* const digits[] = {"",   "LSB", "USB",  "CW", "FM",
                                       "AM", "FSK", "CW-R", "",   "FSK-R"};
  static const char* const ts890_letters[] = {"PSK", "PSK-R", "LSB-D", "USB-D", "FM-D", "AM-D"};
  static const char* const ts990_letters[] = {"",       "",       "LSB-D1", "USB-D1", "FM-D1",
                                              "",       "LSB-D2", "USB-D2", "FM-D2",  "",
                                              "LSB-D3", "USB-D3", "FM-D3"};
  // 8 has an empty name in the table, and on a TS-440 so do 7 and 9; callers take the empty name
  // to mean no such mode.
  if (mode >= 1 && mode <= 9) return family == Family::ts440 && mode > 6 ? "" : digits[mode];
  if (family == Family::ts890 && mode >= 10 && mode <= 15) return ts890_letters[mode - 10];
  if (family == Family::ts990 && mode >= 10 && mode <= 22) return ts990_letters[mode - 10];
  return "";
}

namespace {

// A sign where a blank stands for plus: +1, -1, or 0 for no sign.
int sign_at(std::string_view frame, std::size_t position) {
  if (frame[position] == '+' || frame[position] == ' ') return +1;
  if (frame[position] == '-') return -1;
  return 0;
}

// The mode at [29]: a digit, or on a family that writes modes so a letter.
std::optional<int> mode_at(std::string_view frame, Family family) {
  const char c = frame[29];
  int mode = -1;
  if (c >= '0' && c <= '9') mode = c - '0';
  // Letters continue after 9: 'A' is 10 and 'C' is 12, which mode_name calls LSB-D on a TS-890.
  if (facts(family).letter_modes && c >= 'A' && c <= 'Z') mode = c - 'A' + 10;
  if (mode < 0 || mode_name(mode, family).empty()) return std::nullopt;
  return mode;
}

}  // namespace

// Validates all the fields before filling a RadioStatus, so a caller never gets a partly read one.
// The length test comes first because the fixed positions up to [32] are then certain to exist.
std::optional<RadioStatus> read_status(std::string_view frame, Family family) {
  constexpr std::size_t shortest = 34;
  constexpr std::size_t longest = 38;
  if (frame.size() < shortest || frame.size() > longest || frame.substr(0, 2) != "IF" ||
      frame.back() != ';') {
    return std::nullopt;
  }
  const std::string_view hz = frame.substr(2, hz_field_digits);
  if (!all_digits(hz)) return std::nullopt;
  int sign = 0;
  std::string_view offset;
  // The two layouts cannot both match, since [18] is a digit in this one and a sign or blank in
  // the other. With "+00120" at [17..22] the offset is 120; a 38-character frame with "-0120" at
  // [18..22] falls to the next branch and gives -120.
  if (frame.size() == longest && all_digits(frame.substr(13, 4)) && sign_at(frame, 17) != 0 &&
      all_digits(frame.substr(18, 5))) {
    // The later layout: a 4-digit step, the sign at [17] and 5 digits.
    sign = sign_at(frame, 17);
    offset = frame.substr(18, 5);
  } else if (blanks_or_digits(frame.substr(13, 5)) && sign_at(frame, 18) != 0 &&
             all_digits(frame.substr(19, 4))) {
    sign = sign_at(frame, 18);
    offset = frame.substr(19, 4);
  } else {
    return std::nullopt;
  }
  const std::string_view channel = frame.substr(26, 2);
  // Fields not read here: blank on a TS-440, digits on later radios (a
  // memory bank, tone settings).
  if (!blanks_or_digits(frame.substr(25, 1)) || !all_digits(channel) ||
      !blanks_or_digits(frame.substr(33, frame.size() - 34))) {
    return std::nullopt;
  }
  const auto rit = switch_at(frame, 23);
  const auto xit = switch_at(frame, 24);
  const auto transmitting = switch_at(frame, 28);
  const auto mode = mode_at(frame, family);
  const auto function = digit_at(frame, 30);
  const auto scanning = switch_at(frame, 31);
  const auto split = switch_at(frame, 32);
  // These are optionals, so !rit means the character was not 0 or 1, not that RIT is off.
  if (!rit || !xit || !transmitting || !mode || !function || *function > 2 || !scanning || !split) {
    return std::nullopt;
  }
  RadioStatus status;
  status.hz = digits_value(hz);
  const int size = static_cast<int>(digits_value(offset));
  status.offset_hz = sign * size;
  status.rit = *rit;
  status.xit = *xit;
  status.channel = static_cast<int>(digits_value(channel));
  status.transmitting = *transmitting;
  status.mode = *mode;
  status.function = *function;
  status.scanning = *scanning;
  status.split = *split;
  return status;
}

std::optional<bool> read_lock(std::string_view frame, Family family) {
  // These families answer with two switches, so their frame is five characters instead of four.
  const bool two = family == Family::ts2000 || family == Family::ts480 || family == Family::ts590;
  if (frame.size() != (two ? 5u : 4u) || frame.substr(0, 2) != "LK" || frame.back() != ';') {
    return std::nullopt;
  }
  const auto first = switch_at(frame, 2);
  if (!first) return std::nullopt;
  if (!two) return *first;
  const auto second = switch_at(frame, 3);
  if (!second) return std::nullopt;
  // On a TS-590 the second switch must still be 0 or 1, but does not affect the result: "LK01;" is
  // unlocked there and locked on the other two.
  return family == Family::ts590 ? *first : *first || *second;
}

std::optional<int> read_receiver(std::string_view frame) {
  if (frame.size() != 4 || frame.substr(0, 2) != "CB" || frame.back() != ';') return std::nullopt;
  const auto sub = switch_at(frame, 2);
  if (!sub) return std::nullopt;
  return *sub ? 1 : 0;
}

std::optional<bool> read_transmit_sub(std::string_view frame) {
  if (frame.size() != 4 || frame.substr(0, 2) != "TB" || frame.back() != ';') return std::nullopt;
  // An invalid switch character passes through as nothing, so the caller can tell it from "not on
  // Sub".
  return switch_at(frame, 2);
}

// Applies the same mode rules as mode_at, but with the character at [3]. The "0" in the prefix is
// part of the match, so "OM1" answers are not read.
std::optional<int> read_main_mode(std::string_view frame, Family family) {
  if (frame.size() != 5 || frame.substr(0, 3) != "OM0" || frame.back() != ';') return std::nullopt;
  const char c = frame[3];
  int mode = -1;
  if (c >= '0' && c <= '9') mode = c - '0';
  if (facts(family).letter_modes && c >= 'A' && c <= 'Z') mode = c - 'A' + 10;
  if (mode < 0 || mode_name(mode, family).empty()) return std::nullopt;
  return mode;
}

std::optional<int> read_main_channel(std::string_view frame) {
  // Length is tested first, so the substr calls after it stay within the frame. "MN0045;" gives
  // 45.
  if (frame.size() != 7 || frame.substr(0, 3) != "MN0" || frame.back() != ';' ||
      !all_digits(frame.substr(3, 3))) {
    return std::nullopt;
  }
  return static_cast<int>(digits_value(frame.substr(3, 3)));
}

std::optional<bool> read_tuner(std::string_view frame) {
  if (frame.size() != 6 || frame.substr(0, 2) != "AC" || frame.back() != ';' ||
      !blanks_or_digits(frame.substr(2, 1)) || !all_digits(frame.substr(3, 2))) {
    return std::nullopt;
  }
  // Only [3] decides: "AC010;" is on, while "AC001;" is off although its last digit is set.
  return frame[3] != '0';
}

// The frame must be 14 characters: a two-letter name, eleven digits and ";". "FA00014111510;" with
// name "FA" gives 14111510.
std::optional<std::uint64_t> read_vfo_frequency(std::string_view frame, std::string_view name) {
  if (frame.size() != 2 + hz_field_digits + 1 || frame.substr(0, 2) != name ||
      frame.back() != ';' || !all_digits(frame.substr(2, hz_field_digits))) {
    return std::nullopt;
  }
  return digits_value(frame.substr(2, hz_field_digits));
}

std::string escaped(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15 even for bytes of 0x80 and up.
    // A line feed comes out as \x0A.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (prints(c)) {
      shown += c;
    } else {
      static const char hex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0xf];
    }
  }
  return shown;
}

// Looser than read_status: a frame can pass here and still have fields that cannot be read. The
// length test excludes "IF;" itself.
bool is_status_answer(std::string_view frame) {
  return frame.size() > 3 && frame.substr(0, 2) == "IF" && frame.back() == ';';
}

std::string status_lines(const RadioStatus& status, Family family) {
  static const char* const functions[] = {"vfo_a", "vfo_b", "memory"};
  const auto flag = [](bool on) { return on ? "1" : "0"; };
  std::string lines;
  const auto line = [&lines](const char* name, const std::string& value) {
    lines += std::string(name) + "=" + value + "\n";
  };
  line("frequency_hz", std::to_string(status.hz));
  line("mode", mode_text(status.mode, family));
  // The range test guards the array index; a function outside 0 to 2 is written as its number.
  line("function", status.function >= 0 && status.function <= 2 ? functions[status.function]
                                                                : std::to_string(status.function));
  line("channel", std::to_string(status.channel));
  line("transmitting", flag(status.transmitting));
  line("rit", flag(status.rit));
  line("xit", flag(status.xit));
  line("offset_hz", std::to_string(status.offset_hz));
  line("split", flag(status.split));
  line("scan", flag(status.scanning));
  return lines;
}

// The remainder needs its zeros: 7050005 Hz is 7050 and 5, written "7050.005 kHz".
std::string khz_text(std::uint64_t hz) {
  return std::to_string(hz / 1000) + "." + padded(hz % 1000, 3) + " kHz";
}

// The sign is written separately from the magnitude, because -500 / 1000 is 0 and would lose it;
// this way -500 becomes "-0.500 kHz".
std::string offset_text(int hz) {
  const auto size = static_cast<std::uint64_t>(std::abs(hz));
  return (hz < 0 ? "-" : "+") + std::to_string(size / 1000) + "." + padded(size % 1000, 3) + " kHz";
}

// Never returns empty text, unlike mode_name, so a message or status line always has something to
// show.
std::string mode_text(int mode, Family family) {
  const std::string_view name = mode_name(mode, family);
  return name.empty() ? std::to_string(mode) : std::string(name);
}

std::string function_text(int function) {
  switch (function) {
    case 0:
      return "VFO A";
    case 1:
      return "VFO B";
    case 2:
      return "memory";
  }
  return "function " + std::to_string(function);
}

}  // namespace zorvik::commands
