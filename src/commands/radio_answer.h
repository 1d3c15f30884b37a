#pragma once
// What comes back from the radio: ";"-terminated frames assembled from the
// bytes as they arrive, the short answers every Kenwood radio gives, and
// the IF answer read field by field in each layout radios send, with the
// names the radio's family has for its values. Also the words the messages
// use for frequencies, offsets and modes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/radio_family.h"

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

  // Whether a frame has begun and not yet ended: the next frame completed
  // began before the bytes that complete it.
  bool holds_part() const { return !pending_.empty() || overlong_; }

 private:
  std::string pending_;
  bool overlong_ = false;  // dropping the rest of an over-long frame
};

// The two-character answers a Kenwood radio gives instead of an answer or
// after a command, as Hamlib's kenwood.c (lines 514-605) reads them.
enum class ShortAnswer {
  none,                 // not a short answer
  refused_or_busy,      // "?;": not understood, not now, or busy
  communication_error,  // "E;"
  not_finished,         // "O;": processing not complete (ts2000.txt), an overflow (kenwood.c)
  invalid_data,         // "N;": understood, but its values are not valid
};
ShortAnswer short_answer(std::string_view frame);

// What a short answer says, in the messages' words: "refused, or busy".
std::string_view short_answer_meaning(ShortAnswer answer);

// The fields of the IF answer, as the radio reports them.
struct RadioStatus {
  std::uint64_t hz = 0;  // the dial frequency
  int offset_hz = 0;     // the RIT/XIT offset
  bool rit = false;
  bool xit = false;
  int channel = 0;  // the selected memory channel, 0 to 99
  bool transmitting = false;
  int mode = 0;      // 1 LSB, 2 USB, 3 CW, 4 FM, 5 AM, 6 FSK, ... (mode_name)
  int function = 0;  // 0 VFO A, 1 VFO B, 2 memory
  bool scanning = false;
  bool split = false;
};

// The IF answer in either layout radios send, whatever the family:
//
// The IC-10 layout (the TS-440's, ic10.c 245-246): "IF" [0..1], the
// frequency in eleven digits of Hz [2..12], [13..17] blanks or digits (a
// step size), the offset as a sign and 4 digits of Hz [18..22], RIT [23]
// and XIT [24] (0/1), [25] a blank or digit, the channel [26..27], transmit
// [28] (0/1), mode [29] and function [30], scan [31] and split [32] (0/1);
// then 0 to 4 blanks or digits (tone fields) and ";": 34 to 38 characters.
//
// The later layout (a TS-2000's, Hamlib issue 342): 38 characters with a
// 4-digit step [13..16] and the offset as a sign and 5 digits [17..22]
// (kenwood.c reads [17..22] as one signed field), the rest as above.
//
// In both a blank stands for a plus sign (Hamlib's TS-890 simulator prints
// one). The mode is a digit, or a letter from 10 up on a family that writes
// modes so; a mode or function the family has no name for (mode_name) is
// not read. Any other frame gives nothing: its fields are never guessed at.
std::optional<RadioStatus> read_status(std::string_view frame, Family family = Family::ts440);

// The name `family` has for mode `mode` ("LSB", "CW-R"), or empty.
std::string_view mode_name(int mode, Family family);

// The dial lock an "LK;" answer shows: "LKn;" on the TS-440, TS-450 and
// TS-570 families (kenwood.c 4583), "LKxy;" on the TS-2000 and TS-480
// (locked if either is set: ts2000.c 375-380, ts480.c 295-300) and the
// TS-590 (x: ts590.c 515-520). Anything else gives nothing.
std::optional<bool> read_lock(std::string_view frame, Family family);

// The TS-990's answers: "CBn;" the receiver, 0 Main or 1 Sub (kenwood.c
// 1548-1551); "TBn;" 1 when transmitting on Sub (ts990s.c 781-791);
// "OM0c;" the Main receiver's mode (kenwood.c 2907, the mode at [3]);
// "MN0ccc;" its memory channel (kenwood.c 5840). Anything else gives
// nothing.
std::optional<int> read_receiver(std::string_view frame);
std::optional<bool> read_transmit_sub(std::string_view frame);
std::optional<int> read_main_mode(std::string_view frame, Family family);
std::optional<int> read_main_channel(std::string_view frame);

// Whether an "AC;" answer ("ACabc;") shows the tuner on: [3] is not '0'
// (kenwood.c 4595-4601; ts570.c 314-333, a blank at [2]).
std::optional<bool> read_tuner(std::string_view frame);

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
// frequency_hz, mode (the family's name: LSB, USB, CW, FM, AM, FSK, CW-R,
// FSK-R, ...), function (vfo_a, vfo_b, memory), channel, transmitting, rit,
// xit (0/1), offset_hz (signed), split, scan (0/1).
std::string status_lines(const RadioStatus& status, Family family = Family::ts440);

// 14111510 Hz as "14111.510 kHz".
std::string khz_text(std::uint64_t hz);

// +120 Hz as "+0.120 kHz", -1270 as "-1.270 kHz", 0 as "+0.000 kHz".
std::string offset_text(int hz);

// The family's name for the mode ("LSB" for 1 to "FSK" for 6 on a
// TS-440); another mode as its number.
std::string mode_text(int mode, Family family = Family::ts440);

// "VFO A", "VFO B" or "memory" for a function digit; another as
// "function 3".
std::string function_text(int function);

}  // namespace zorvik::commands
