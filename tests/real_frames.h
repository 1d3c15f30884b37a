#pragma once
// IF answers as real radios send them, each with where it comes from, and
// what each field reads. Tests that judge an IF answer take their frames
// from here, never from our own virtual radio, so that the two cannot agree
// with each other and not with the world.
//
// The layout, 38 characters: "IF" [0..1], the frequency in Hz [2..12],
// [13..17] blank on a TS-440 (digits on later radios), the RIT/XIT offset as
// sign and 4 digits [18..22], RIT [23], XIT [24], [25] memory bank or
// unused, channel [26..27], transmit [28], mode [29], function [30], scan
// [31], split [32], [33..36] blank on a TS-440 (tone fields on later
// radios), ";" [37].

#include <cstdint>
#include <string>

namespace zorvik::test_support {

struct RealFrame {
  const char* radio;
  const char* source;
  const char* frame;
  // What the frame reports.
  std::uint64_t hz;
  int offset_hz;
  int channel;
  bool transmitting;
  int mode;
  int function;
};

inline constexpr RealFrame real_frames[] = {
    {"Kenwood TS-440 (IC-10 layout)",
     "Hamlib rigs/kenwood/ic10.c, layout IFggmmmkkkhhhxxxxxrrrrrssxcctmfcp, "
     "P13 to P15 blank; USB, receive, VFO A, channel 00",
     "IF00014111510     +00000000002000    ;", 14'111'510, 0, 0, false, 2, 0},
    {"QRP Labs QDX, set up as a TS-440", "Hamlib issue 1196, read_string(): RX 38 characters",
     "IF00014074000     +00000000003000000 ;", 14'074'000, 0, 0, false, 3, 0},
    {"Elecraft K3S", "Hamlib issue 623, read_string(len=38)",
     "IF00050260000     -000000 0006000001 ;", 50'260'000, 0, 0, false, 6, 0},
};

// Frames real radios sent that are not in the layout, and that no reader
// may take for a status: Hamlib refused each of them too.
struct UnreadableFrame {
  const char* radio;
  const char* source;
  const char* frame;
};

inline constexpr UnreadableFrame unreadable_real_frames[] = {
    {"FlexRadio 6000 series: the offset's sign one place early",
     "Hamlib issue 1141, read_string(expected=128, len=38)",
     "IF000101360000005+0000000000090000000;"},
    {"QRP Labs QMX: 39 characters, a decimal point in the offset",
     "Hamlib issue 1372, read_string len=39", "IF00007074000     +0.0000000002000000 ;"},
};

// The TS-440 frame above with its fields changed, for a state a capture does
// not show: `hz` in [2..12], `offset` (sign and 4 digits) in [18..22], and
// single characters at `rit` [23], `xit` [24], `channel` [26..27], transmit
// [28], mode [29], function [30], scan [31], split [32].
inline std::string ts440_frame(std::uint64_t hz, const std::string& offset = "+0000",
                               char rit = '0', char xit = '0', const std::string& channel = "00",
                               char transmitting = '0', char mode = '2', char function = '0',
                               char scan = '0', char split = '0') {
  std::string digits = std::to_string(hz);
  digits.insert(0, 11 - digits.size(), '0');
  return "IF" + digits + "     " + offset + rit + xit + "0" + channel + transmitting + mode +
         function + scan + split + "    ;";
}

// A later radio's frame with the same fields changed: digits where the
// TS-440 has blanks, as Hamlib's kenwood.c reads a TS-2000's (a step size in
// [13..17], tone settings from [34]).
inline std::string later_frame(std::uint64_t hz, const std::string& offset = "+0000",
                               char rit = '0', char xit = '0', const std::string& channel = "00",
                               char transmitting = '0', char mode = '2', char function = '0',
                               char scan = '0', char split = '0') {
  std::string frame =
      ts440_frame(hz, offset, rit, xit, channel, transmitting, mode, function, scan, split);
  frame.replace(13, 5, "00005");
  frame.replace(33, 4, "0000");
  return frame;
}

}  // namespace zorvik::test_support
