#pragma once
// What comes back from the radio: ";"-terminated frames assembled from the
// bytes as they arrive, and the IF answer read field by field in the
// TS-440's layout. Also the words the messages use for frequencies, offsets
// and modes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::commands {

// Assembles frames from bytes read in pieces of any size. A frame is the
// printable text up to and including its ";", such as "IF...;" or "?;".
// A byte that does not print (a line end, line noise) drops the part of a
// frame before it. A frame longer than longest_frame characters (its ";"
// counted) is dropped whole, up to and including its ";", so the reader
// never holds more than longest_frame characters. Empty frames are dropped.
class FrameReader {
 public:
  static constexpr std::size_t longest_frame = 64;

  // The frames that `bytes` complete, in the order they came.
  std::vector<std::string> take(std::string_view bytes);

 private:
  std::string pending_;
  bool overlong_ = false;  // dropping the rest of an over-long frame
};

// The fields of the TS-440's IF answer, as the radio reports them.
struct RadioStatus {
  std::uint64_t hz = 0;  // the dial frequency
  int offset_hz = 0;     // the RIT/XIT offset
  bool rit = false;
  bool xit = false;
  int channel = 0;  // the selected memory channel, 0 to 99
  bool transmitting = false;
  int mode = 0;      // 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 FSK
  int function = 0;  // 0 VFO A, 1 VFO B, 2 memory
  bool scanning = false;
  bool split = false;
};

// The IF answer's layout, 37 characters and ";", as real radios send it:
// "IF" [0..1], the frequency in eleven digits of Hz [2..12], [13..17] not
// read, the offset as "+" or "-" and 4 digits of Hz [18..22], RIT [23] and
// XIT [24] (0/1), [25] not read, the channel [26..27], transmit [28] (0/1),
// mode [29] and function [30] (a digit each), scan [31] and split [32]
// (0/1), [33..36] not read. A field not read holds blanks on a TS-440 and
// digits on later radios, and either is accepted. Any other frame, even one
// character off, gives nothing: its fields are never guessed at.
std::optional<RadioStatus> read_status(std::string_view frame);

// The Hz of an FA or FB answer (`name` "FA" or "FB"): the name, exactly
// eleven digits and ";". Anything else gives nothing.
std::optional<std::uint64_t> read_vfo_frequency(std::string_view frame, std::string_view name);

// `text` as a message quotes it: printable characters as they are, a
// quote or backslash after a backslash, any other byte as \xNN.
std::string escaped(std::string_view text);

// Whether `frame` is the radio's answer to "IF;" (in any layout): it begins
// "IF" and says more than the query itself.
bool is_status_answer(std::string_view frame);

// The status as a script reads it, one "name=value" line each:
// frequency_hz, mode (LSB, USB, CW, FM, AM, FSK, or the radio's digit),
// function (vfo_a, vfo_b, memory, or the digit), channel, transmitting, rit,
// xit (0/1), offset_hz (signed), split, scan (0/1).
std::string status_lines(const RadioStatus& status);

// 14111510 Hz as "14111.510 kHz".
std::string khz_text(std::uint64_t hz);

// +120 Hz as "+0.120 kHz", -1270 as "-1.270 kHz", 0 as "+0.000 kHz".
std::string offset_text(int hz);

// "LSB" for 1 to "FSK" for 6; another mode as its number.
std::string mode_text(int mode);

}  // namespace zorvik::commands
