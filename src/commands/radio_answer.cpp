/*
 * Cuts the bytes received from the radio into frames ending in ";", decodes the IF, FA and FB
 * answers, and turns the values into text for people or scripts. FrameReader keeps its partial
 * frame between calls, so an answer may arrive in pieces. The decoders take one complete frame and
 * give nothing at all when a checked column is wrong, so a caller never gets a half-filled status.
 * The text functions work on decoded values and keep no state.
 */
#include "commands/radio_answer.h"

#include <cstdlib>

#include "commands/frequency_field.h"

namespace zorvik::commands {

namespace {

bool prints(char c) {
  // Where char is signed, bytes from 0x80 up would be negative, so the comparison is made on the
  // unsigned value.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x7f;
}

bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Empty text is refused, since digits_value would turn it into a plausible 0.
  return !text.empty();
}

// Does no checking of its own: callers pass text that all_digits has accepted. The longest is
// eleven digits, far below the 64-bit limit.
std::uint64_t digits_value(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// An empty result means the column held neither 0 nor 1, which differs from a switch that is off.
// The position must lie inside the frame; read_status checks the length first.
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

// Returns the frames completed by these bytes and keeps the rest for the next call. "IF;FA000"
// gives "IF;" and holds "FA000" until more arrives.
std::vector<std::string> FrameReader::take(std::string_view bytes) {
  std::vector<std::string> frames;
  for (const char c : bytes) {
    if (!prints(c)) {
      // Whatever came before a byte that does not print cannot be trusted to
      // belong with what follows it.
      pending_.clear();
      overlong_ = false;
      continue;
    }
    if (c == ';') {
      // A lone ";" yields no frame, and neither does the end of an overlong one. Clearing the flag
      // below lets the next frame be read normally.
      if (!overlong_ && !pending_.empty()) frames.push_back(pending_ + ';');
      pending_.clear();
      overlong_ = false;
      continue;
    }
    if (overlong_) continue;
    // The sum is the length once this character is added, and the ";" must still fit. A frame of
    // exactly longest_frame characters, ";" included, is therefore still delivered.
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

std::optional<RadioStatus> read_status(std::string_view frame) {
  constexpr std::size_t length = 38;
  // The length is tested first because all the fixed columns below rely on it.
  if (frame.size() != length || frame.substr(0, 2) != "IF" || frame.back() != ';') {
    return std::nullopt;
  }
  const std::string_view hz = frame.substr(2, hz_field_digits);
  const char sign = frame[18];
  const std::string_view offset = frame.substr(19, 4);
  const std::string_view channel = frame.substr(26, 2);
  // Fields not read here: blank on a TS-440, digits on later radios (a step
  // size, a memory bank, tone settings).
  if (!all_digits(hz) || !blanks_or_digits(frame.substr(13, 5)) || (sign != '+' && sign != '-') ||
      !all_digits(offset) || !blanks_or_digits(frame.substr(25, 1)) || !all_digits(channel) ||
      !blanks_or_digits(frame.substr(33, 4))) {
    return std::nullopt;
  }
  const auto rit = switch_at(frame, 23);
  const auto xit = switch_at(frame, 24);
  const auto transmitting = switch_at(frame, 28);
  const auto mode = digit_at(frame, 29);
  const auto function = digit_at(frame, 30);
  const auto scanning = switch_at(frame, 31);
  const auto split = switch_at(frame, 32);
  // These test whether each column was readable, not its value: a switch that is off holds false
  // and passes.
  if (!rit || !xit || !transmitting || !mode || !function || !scanning || !split) {
    return std::nullopt;
  }
  RadioStatus status;
  status.hz = digits_value(hz);
  const int size = static_cast<int>(digits_value(offset));
  // The sign has its own column, so "-" with "0050" becomes -50, and "-" with "0000" is plain 0.
  status.offset_hz = sign == '-' ? -size : size;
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

// `name` is the two letters the frame must start with, so an FB answer is not taken for FA. A
// valid frame has 14 characters: the name, eleven digits and ";".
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
    const auto byte = static_cast<unsigned char>(c);
    // Quotes and backslashes get a backslash, and other unprintable bytes exactly two hex digits,
    // so 0x0A shows as \x0A and cannot be confused with a typed backslash sequence.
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

// Looser than read_status: the length need only exceed that of the bare "IF;", so a frame accepted
// here may still fail to decode.
bool is_status_answer(std::string_view frame) {
  return frame.size() > 3 && frame.substr(0, 2) == "IF" && frame.back() == ';';
}

std::string status_lines(const RadioStatus& status) {
  static const char* const functions[] = {"vfo_a", "vfo_b", "memory"};
  const auto flag = [](bool on) { return on ? "1" : "0"; };
  std::string lines;
  const auto line = [&lines](const char* name, const std::string& value) {
    lines += std::string(name) + "=" + value + "\n";
  };
  line("frequency_hz", std::to_string(status.hz));
  line("mode", mode_text(status.mode));
  // read_status lets through any digit as the function, so 3 to 9 are printed as numbers instead
  // of indexing past the table.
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

std::string khz_text(std::uint64_t hz) {
  // The remainder needs its zeros: 7000050 Hz is "7000.050 kHz", where an unpadded 50 would read
  // as half a kilohertz.
  return std::to_string(hz / 1000) + "." + padded(hz % 1000, 3) + " kHz";
}

std::string offset_text(int hz) {
  // The sign is handled apart from the size because -50 / 1000 is 0 and would lose it; -50 gives
  // "-0.050 kHz" and 0 gives "+0.000 kHz".
  const auto size = static_cast<std::uint64_t>(std::abs(hz));
  return (hz < 0 ? "-" : "+") + std::to_string(size / 1000) + "." + padded(size % 1000, 3) + " kHz";
}

std::string mode_text(int mode) {
  static const char* const names[] = {"LSB", "USB", "CW", "FM", "AM", "FSK"};
  // Modes count from 1, the table from 0. Other values, such as 0 or 7, appear as their number.
  if (mode >= 1 && mode <= 6) return names[mode - 1];
  return std::to_string(mode);
}

}  // namespace zorvik::commands
