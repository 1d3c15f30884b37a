#pragma once
// IF answers as real radios send them, each with where it comes from, and
// what each field reads. Tests that judge an IF answer take their frames
// from here, never from our own virtual radio, so that the two cannot agree
// with each other and not with the world.
//
// The IC-10 layout (the TS-440's): "IF" [0..1], the frequency in Hz
// [2..12], [13..17] blank on a TS-440 (digits on later radios), the RIT/XIT
// offset as sign and 4 digits [18..22], RIT [23], XIT [24], [25] memory bank
// or unused, channel [26..27], transmit [28], mode [29], function [30], scan
// [31], split [32], then 0 to 4 blanks or tone digits and ";" (34 to 38
// characters). The later layout (a TS-2000's): 38 characters, a 4-digit step
// [13..16] and the offset as sign and 5 digits [17..22].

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

// Read as the TS-440 family reads them (no mode above 6).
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

// Frames of the later layout, and others a later family reads, each with
// the family that reads it.
struct LaterFrame {
  const char* radio;
  const char* source;
  const char* family;  // as ZORVIK_COMn_RADIO names it
  const char* frame;
  std::uint64_t hz;
  int offset_hz;
  bool rit;
  int mode;
  int function;
  bool split;
};

inline constexpr LaterFrame later_real_frames[] = {
    {"Kenwood TS-2000",
     "Hamlib issue 342: 50.130 MHz, RIT -16110 Hz, sign at [17], a blank bank [25]", "ts2000",
     "IF000501300000000-1611010 00020000000;", 50'130'000, -16110, true, 2, 0, false},
    {"a radio Hamlib reads with has_rit2 (issue 341, model not named)",
     "Hamlib issue 341: a 4-digit step 1000 at [13..16], split on", "ts2000",
     "IF000140740001000+0000000000020010000;", 14'074'000, 0, false, 2, 0, true},
    {"FlexRadio 6000 series (Kenwood emulation)",
     "Hamlib issue 1141, read_string(expected=128, len=38): FSK-R (9), step 0005", "ts590",
     "IF000101360000005+0000000000090000000;", 10'136'000, 0, false, 9, 0, false},
    {"Hamlib's TS-890S simulator (an emulation, not a capture)",
     "simulators/simts890.c:224-238: P2 five blanks, P3 \"% 05d\" (a blank for +), mode %1X",
     "ts890", "IF00014074000      0120100000C0000000;", 14'074'000, 120, true, 12, 0, false},
    {"QRP Labs QDX as a TS-440, as Hamlib's maintainer gives the IC-10 answer",
     "Hamlib issue 1196: \"should be\" 35 characters", "ts440",
     "IF00014074000     +00000000003000 ;", 14'074'000, 0, false, 3, 0, false},
};

// Frames real radios sent that are not in either layout, and that no reader
// may take for a status: Hamlib refused each of them too. (The FlexRadio
// frame is in the later layout, but its mode 9, FSK-R, is not one of the
// TS-440's modes: a TS-440 family cannot read it.)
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
