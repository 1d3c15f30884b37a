/*
 * Checks the path from raw radio text to words for the user: FrameReader cuts a stream into frames
 * that end in a semicolon, read_status turns an IF frame into a RadioStatus, and status_lines and
 * the text functions write values out. The sample frames below serve several tests, as stream
 * content and as status answers. The readers give an empty optional for text they do not accept,
 * so "refused" and "off" stay apart.
 */
#include "commands/radio_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "real_frames.h"

namespace zorvik::commands {
namespace {

using Frames = std::vector<std::string>;

// The TS-440's IF answer (tests/real_frames.h) in the states the tests need.
constexpr const char* at_start = "IF00014000000     +00000000002000    ;";
// Counting from 0: frequency at 2 to 12, sign 18, offset digits 19 to 22 (0020), RIT 23 (1), XIT
// 24 (0), channel 26 and 27 (09), transmit 28, mode 29 (3), function 30, scan 31 (1), split 32,
// semicolon 37.
constexpr const char* rit_scan_cw = "IF00014111510     +00201000903010    ;";
constexpr const char* vfo_b_rit_xit = "IF00007000000     -00101100903100    ;";
constexpr const char* memory_split = "IF00014000000     -01201000002001    ;";
constexpr const char* memory_09 = "IF00007050000     +00000000903200    ;";
constexpr const char* transmitting = "IF00007050000     +00001104513110    ;";

// One reader takes the pieces in turn, so a frame begun in one piece can be finished by a later
// one.
Frames read_in_pieces(const std::vector<std::string>& pieces) {
  FrameReader reader;
  Frames frames;
  for (const std::string& piece : pieces) {
    for (std::string& frame : reader.take(piece)) frames.push_back(std::move(frame));
  }
  return frames;
}

TEST(AnswerFrames, AssemblesFramesFromPiecesWithJunk) {
  // 2 + 61 + 1 = 64 characters is the longest frame that comes back. With one more, the whole
  // frame is dropped up to its semicolon, and the frame after it is read as usual.
  const std::string long_frame = "IF" + std::string(61, '0') + ";";  // 64 with its ";"
  const std::string too_long = "IF" + std::string(62, '0') + ";";    // 65
  const struct {
    std::vector<std::string> pieces;
    Frames frames;
  } cases[] = {
      {{"FA00014111510;"}, {"FA00014111510;"}},
      {{"FA0001", "4111510", ";"}, {"FA00014111510;"}},
      {{"?;IF;FA;"}, {"?;", "IF;", "FA;"}},
      {{"?", ";"}, {"?;"}},
      {{";;;", "?;", ";"}, {"?;"}},  // empty frames say nothing
      {{"FA00014111510"}, {}},       // not finished yet
      {{"\r\nFA00014111510;\r\n?;\r\n"}, {"FA00014111510;", "?;"}},
      {{"FA000\n14111510;"}, {"14111510;"}},  // the part before a line end goes
      {{"IF0001", std::string(1, '\0'), "?;"}, {"?;"}},
      {{"\xff\xfe?;"}, {"?;"}},
      {{long_frame}, {long_frame}},
      {{too_long, "?;"}, {"?;"}},
      {{too_long.substr(0, 40), too_long.substr(40), "FA00014111510;"}, {"FA00014111510;"}},
      // A line end also ends the dropping of an over-long frame.
      {{std::string(100, 'x') + "\n?;"}, {"?;"}},
      {{std::string(100, 'x') + "?;FA;"}, {"FA;"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_in_pieces(c.pieces), c.frames) << c.pieces[0];
  }
}

TEST(AnswerFrames, AnyCutOfTheStreamGivesTheSameFrames) {
  const std::string stream = std::string("xx\r\n") + at_start + "?;FA00014111510;" + memory_09;
  const Frames whole = {at_start, "?;", "FA00014111510;", memory_09};
  ASSERT_EQ(read_in_pieces({stream}), whole);
  // The stream has 96 characters, which makes 97 cuts. Cuts 0 and 96 hand the reader an empty
  // piece, first or last, and that must change nothing.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    EXPECT_EQ(read_in_pieces({stream.substr(0, cut), stream.substr(cut)}), whole) << cut;
  }
  std::vector<std::string> bytes;
  for (const char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(read_in_pieces(bytes), whole);
}

// 256 pieces of 4096 characters make 1,048,576 without a frame. Dropping goes on across calls
// until a semicolon, which is used up as the end of the junk, so the "?;" after it is the first
// frame.
TEST(AnswerFrames, EndlessJunkWithoutASemicolonIsDropped) {
  FrameReader reader;
  const std::string junk(4096, 'Z');
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(reader.take(junk).empty());
  EXPECT_TRUE(reader.take(";").empty());  // the end of the junk, not a frame
  EXPECT_EQ(reader.take("?;"), Frames{"?;"});
}

TEST(StatusAnswer, ReadsTheVirtualRadiosAnswers) {
  const struct {
    const char* frame;
    // In the order hz, offset_hz, rit, xit, channel, transmitting, mode, function, scanning,
    // split. The last case's 29,999,990,000 Hz does not fit in 32 bits, so hz must be wider.
    RadioStatus status;
  } cases[] = {
      {at_start, {14'000'000, 0, false, false, 0, false, 2, 0, false, false}},
      {rit_scan_cw, {14'111'510, 20, true, false, 9, false, 3, 0, true, false}},
      {vfo_b_rit_xit, {7'000'000, -10, true, true, 9, false, 3, 1, false, false}},
      {memory_split, {14'000'000, -120, true, false, 0, false, 2, 0, false, true}},
      {memory_09, {7'050'000, 0, false, false, 9, false, 3, 2, false, false}},
      {transmitting, {7'050'000, 0, true, true, 45, true, 3, 1, true, false}},
      {"IF29999990000     -12700009915200    ;",
       {29'999'990'000, -1270, false, false, 99, true, 5, 2, false, false}},
  };
  for (const auto& c : cases) {
    const auto status = read_status(c.frame);
    ASSERT_TRUE(status) << c.frame;
    EXPECT_EQ(status->hz, c.status.hz) << c.frame;
    EXPECT_EQ(status->offset_hz, c.status.offset_hz) << c.frame;
    EXPECT_EQ(status->rit, c.status.rit) << c.frame;
    EXPECT_EQ(status->xit, c.status.xit) << c.frame;
    EXPECT_EQ(status->channel, c.status.channel) << c.frame;
    EXPECT_EQ(status->transmitting, c.status.transmitting) << c.frame;
    EXPECT_EQ(status->mode, c.status.mode) << c.frame;
    EXPECT_EQ(status->function, c.status.function) << c.frame;
    EXPECT_EQ(status->scanning, c.status.scanning) << c.frame;
    EXPECT_EQ(status->split, c.status.split) << c.frame;
    EXPECT_TRUE(is_status_answer(c.frame)) << c.frame;
  }
}

// Works on its own copy, so `good` stays intact for the next case. `position` must lie inside the
// frame; it is not checked.
std::string changed(std::string frame, std::size_t position, char c) {
  frame[position] = c;
  return frame;
}

TEST(StatusAnswer, ALayoutNotKnownGivesNoFields) {
  const std::string good = at_start;
  // Each is wrong in its length, prefix, ending or fields. The last has a byte outside ASCII at
  // position 11, in the frequency; its literal is split because \xb0 followed directly by 0 would
  // be read as one longer hex escape.
  const std::string unknown[] = {
      "IF;",
      "IF00014000000     +0000000000200;",        // no split: 33
      "IF00014000000     +00000000002000     ;",  // one long
      "IF00014000000      +0000000002000    ;",   // a field shifted
      "IF00014000000     +000000     0002000;",   // the layout no radio sends
      good.substr(0, good.size() - 1) + ":",      // no ";"
      "FA00014000000     +00000000002000    ;",
      changed(good, 1, 'X'),
      changed(good, 7, 'x'),   // frequency
      changed(good, 15, 'x'),  // the field after it
      changed(good, 18, '*'),  // offset sign
      changed(good, 21, '-'),  // offset digits
      changed(good, 23, '2'),  // RIT
      changed(good, 24, ' '),  // XIT
      changed(good, 25, '+'),  // the memory bank
      changed(good, 27, ' '),  // channel
      changed(good, 28, '2'),  // transmit
      changed(good, 29, 'U'),  // mode
      changed(good, 30, ' '),  // function
      changed(good, 31, '9'),  // scan
      changed(good, 32, '2'),  // split
      changed(good, 35, '-'),  // the tone fields
      "IF000140000\xb0"
      "0     +00000000002000    ;",
  };
  for (const std::string& frame : unknown) {
    EXPECT_FALSE(read_status(frame)) << frame;
  }
  // Blanks or digits in the fields not read, as real radios send them.
  for (const std::size_t position : {13u, 15u, 17u, 25u, 33u, 34u, 35u, 36u}) {
    // Not read does not mean not checked: position 15 refuses 'x' and 25 refuses '+' above, while
    // a digit or a blank passes in either.
    for (const char c : {'0', '5', ' '}) {
      EXPECT_TRUE(read_status(changed(good, position, c))) << changed(good, position, c);
    }
  }
}

TEST(StatusAnswer, EveryLayoutIsReadWhateverTheFamily) {
  for (const auto& real : test_support::later_real_frames) {
    SCOPED_TRACE(std::string(real.radio) + ": " + real.frame);
    const auto family = family_named(real.family);
    ASSERT_TRUE(family);
    const auto status = read_status(real.frame, *family);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->hz, real.hz);
    EXPECT_EQ(status->offset_hz, real.offset_hz);
    EXPECT_EQ(status->rit, real.rit);
    EXPECT_EQ(status->mode, real.mode);
    EXPECT_EQ(status->function, real.function);
    EXPECT_EQ(status->split, real.split);
    // The layout does not depend on the family: every family with a name
    // for the mode reads the same fields.
    for (const FamilyFacts& other : families) {
      if (mode_name(real.mode, other.family).empty()) {
        EXPECT_FALSE(read_status(real.frame, other.family)) << other.name;
      } else {
        ASSERT_TRUE(read_status(real.frame, other.family)) << other.name;
        // The offset is placed differently in the two layouts, so an equal value shows that the
        // same layout was chosen.
        EXPECT_EQ(read_status(real.frame, other.family)->offset_hz, real.offset_hz) << other.name;
      }
    }
  }
  for (const auto& real : test_support::real_frames) {
    // A frame added to real_frames therefore needs mode and function values that no family lacks a
    // name for.
    for (const FamilyFacts& f : families) EXPECT_TRUE(read_status(real.frame, f.family)) << f.name;
  }
}

TEST(StatusAnswer, TheTs440LayoutEndsInNoneToFourCharacters) {
  // These are 33 characters; with the tail and the semicolon a frame has 34 to 38.
  const std::string fields = "IF00014074000     +00000000003000";  // [0..32]
  for (const std::string tail : {"", " ", "0", "  ", "000", "0000", "001 ", "    "}) {
    EXPECT_TRUE(read_status(fields + tail + ";")) << tail;
  }
  // Five more characters make 39, one too many. The last tail gives 38, a permitted length, so it
  // is refused for the semicolon inside it.
  for (const std::string tail : {"     ", "00000", "x", "-", "000;"}) {
    EXPECT_FALSE(read_status(fields + tail + ";")) << tail;
  }
  // A blank for the plus sign, in either layout; never a blank for a digit.
  EXPECT_EQ(read_status("IF00014074000      0120100000C0000000;", Family::ts890)->offset_hz, 120);
  // Here the sign is at 17 with five digits after it (00120); in the TS-440's layout it is at 18
  // with four (0120). Both offsets end at 22, so the mode is at 29 either way.
  EXPECT_EQ(read_status("IF000140740001000 0012000000020000000;")->offset_hz, 120);
  EXPECT_FALSE(read_status("IF000140740001000+00 2000000020000000;"));
  EXPECT_FALSE(read_status("IF00014074000     + 0120000000020000000;"));
  // The later layout has 38 characters exactly.
  EXPECT_FALSE(read_status("IF000140740001000+000000000002000000;"));
}

TEST(StatusAnswer, AValueTheFamilyHasNoNameForIsNotRead) {
  const auto with = [](char mode, char function) {
    std::string frame = "IF00014074000     +00000000002000    ;";
    frame[29] = mode;
    frame[30] = function;
    return frame;
  };
  const struct {
    // Letters count on from 9: A is 10, C is 12, F is 15 and M is 22. What one family reads
    // another may refuse: 7 is read for ts450 but not for ts440, A for ts890 but not for ts590.
    char mode;
    char function;
    Family family;
    std::optional<int> read;  // the mode read, if any
  } cases[] = {
      {'6', '0', Family::ts440, 6},  {'7', '0', Family::ts440, {}}, {'7', '0', Family::ts450, 7},
      {'9', '0', Family::ts590, 9},  {'8', '0', Family::ts590, {}}, {'0', '0', Family::ts2000, {}},
      {'A', '0', Family::ts890, 10}, {'F', '0', Family::ts890, 15}, {'G', '0', Family::ts890, {}},
      {'A', '0', Family::ts590, {}}, {'C', '0', Family::ts990, 12}, {'A', '0', Family::ts990, {}},
      {'M', '0', Family::ts990, 22}, {'2', '2', Family::ts480, 2},  {'2', '3', Family::ts440, {}},
      {'2', '9', Family::ts890, {}},
  };
  for (const auto& c : cases) {
    const auto status = read_status(with(c.mode, c.function), c.family);
    SCOPED_TRACE(with(c.mode, c.function) + " as " + std::string(facts(c.family).name));
    // Stops unless both hold a value or both are empty, which makes *c.read valid inside the
    // condition below.
    ASSERT_EQ(status.has_value(), c.read.has_value());
    if (status) {
      EXPECT_EQ(status->mode, *c.read);
    }
  }
}

TEST(StatusAnswer, StatusLinesNameEveryValueAsTheFamilyDoes) {
  RadioStatus status;
  status.hz = 14'074'000;
  status.mode = 12;
  status.function = 1;
  EXPECT_EQ(status_lines(status, Family::ts890),
            "frequency_hz=14074000\nmode=LSB-D\nfunction=vfo_b\nchannel=0\ntransmitting=0\n"
            "rit=0\nxit=0\noffset_hz=0\nsplit=0\nscan=0\n");
  status.mode = 12;
  // Mode 12 is LSB-D above and LSB-D1 here, because the name comes from the family. The newline in
  // the search keeps a longer name from passing.
  EXPECT_NE(status_lines(status, Family::ts990).find("mode=LSB-D1\n"), std::string::npos);
  status.mode = 7;
  EXPECT_NE(status_lines(status, Family::ts2000).find("mode=CW-R\n"), std::string::npos);
  status.mode = 9;
  EXPECT_NE(status_lines(status, Family::ts450).find("mode=FSK-R\n"), std::string::npos);
}

TEST(ShortAnswers, AreTheFourEveryKenwoodRadioGives) {
  const struct {
    const char* frame;
    ShortAnswer answer;
    const char* meaning;
  } cases[] = {
      {"?;", ShortAnswer::refused_or_busy, "refused, or busy"},
      {"E;", ShortAnswer::communication_error, "communication error"},
      {"O;", ShortAnswer::not_finished, "not finished"},
      {"N;", ShortAnswer::invalid_data, "values not valid"},
      {"?", ShortAnswer::none, ""},
      {"??;", ShortAnswer::none, ""},
      {"e;", ShortAnswer::none, ""},
      {"ID;", ShortAnswer::none, ""},
      {"X;", ShortAnswer::none, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(short_answer(c.frame), c.answer) << c.frame;
    // Looked up from the expected answer, not from what short_answer gave, so the two functions
    // are checked apart.
    EXPECT_EQ(short_answer_meaning(c.answer), c.meaning) << c.frame;
  }
}

// The number of digits depends on the family: one for ts450 and ts570, two for ts2000, ts480 and
// ts590. LK01 is on for ts2000 but off for ts590, where LK10 is on. A wrong count or digit gives
// an empty optional, not off.
TEST(SwitchAnswers, LockAndTunerAsEachFamilyReportsThem) {
  const struct {
    const char* frame;
    Family family;
    std::optional<bool> on;
  } locks[] = {
      {"LK1;", Family::ts450, true},    {"LK0;", Family::ts570, false},
      {"LK11;", Family::ts450, {}},     {"LK2;", Family::ts450, {}},
      {"LK01;", Family::ts2000, true},  {"LK10;", Family::ts480, true},
      {"LK00;", Family::ts2000, false}, {"LK1;", Family::ts2000, {}},
      {"LK01;", Family::ts590, false},  {"LK10;", Family::ts590, true},
      {"LKx0;", Family::ts590, {}},
  };
  for (const auto& c : locks) EXPECT_EQ(read_lock(c.frame, c.family), c.on) << c.frame;
  // The middle character decides: AC110 is on, AC100 is off. The first may be blank, and the last
  // makes no difference between AC110 and AC111.
  const struct {
    const char* frame;
    std::optional<bool> on;
  } tuners[] = {
      {"AC110;", true}, {"AC100;", false}, {"AC000;", false}, {"AC111;", true},
      {"AC 10;", true}, {"AC 00;", false}, {"AC10;", {}},     {"AC1x0;", {}},
  };
  for (const auto& c : tuners) EXPECT_EQ(read_tuner(c.frame), c.on) << c.frame;
}

TEST(SwitchAnswers, TheTs990sOwnAnswers) {
  EXPECT_EQ(read_receiver("CB0;"), 0);
  EXPECT_EQ(read_receiver("CB1;"), 1);
  EXPECT_EQ(read_receiver("CB2;"), std::nullopt);
  EXPECT_EQ(read_receiver("CB10;"), std::nullopt);
  EXPECT_EQ(read_transmit_sub("TB1;"), true);
  EXPECT_EQ(read_transmit_sub("TB0;"), false);
  EXPECT_EQ(read_transmit_sub("TB;"), std::nullopt);
  EXPECT_EQ(read_main_mode("OM02;", Family::ts990), 2);
  EXPECT_EQ(read_main_mode("OM0C;", Family::ts990), 12);
  EXPECT_EQ(read_main_mode("OM0A;", Family::ts990), std::nullopt);  // unused (ts990s.c:102)
  EXPECT_EQ(read_main_mode("OM12;", Family::ts990), std::nullopt);  // the Sub receiver's
  // A 0 and then three digits: 0 and 045 give 45. One digit fewer, or a 1 in front, is refused.
  EXPECT_EQ(read_main_channel("MN0045;"), 45);
  EXPECT_EQ(read_main_channel("MN045;"), std::nullopt);
  EXPECT_EQ(read_main_channel("MN1045;"), std::nullopt);
}

// Looser than read_status: "IFxyz;" counts although it has no known layout, so an answer to IF is
// recognised even when its fields cannot be read. Something must stand between IF and the
// semicolon.
TEST(StatusAnswer, WhatCountsAsAnAnswerToIf) {
  const struct {
    const char* frame;
    bool answer;
  } cases[] = {
      {at_start, true},          {"IF0;", true}, {"IFxyz;", true}, {"IF;", false}, {"?;", false},
      {"FA00014000000;", false}, {"IF", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_status_answer(c.frame), c.answer) << c.frame;
}

TEST(AnswerWords, FrequenciesOffsetsAndModes) {
  // Whole kilohertz, then the rest padded to three digits: 14,111,510 gives 14111 and 510, while 1
  // gives 0 and 001.
  EXPECT_EQ(khz_text(14'111'510), "14111.510 kHz");
  EXPECT_EQ(khz_text(7'050'000), "7050.000 kHz");
  EXPECT_EQ(khz_text(0), "0.000 kHz");
  EXPECT_EQ(khz_text(1), "0.001 kHz");
  EXPECT_EQ(khz_text(99'999'999'999), "99999999.999 kHz");
  EXPECT_EQ(offset_text(0), "+0.000 kHz");
  EXPECT_EQ(offset_text(120), "+0.120 kHz");
  EXPECT_EQ(offset_text(-1270), "-1.270 kHz");
  const char* const modes[] = {"0", "LSB", "USB", "CW", "FM", "AM", "FSK", "7", "8"};
  // A mode without a name comes back as its number, as 0, 7 and 8 do here.
  for (int mode = 0; mode <= 8; ++mode) EXPECT_EQ(mode_text(mode), modes[mode]) << mode;
}

}  // namespace
}  // namespace zorvik::commands
