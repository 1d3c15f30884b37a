/*
 * Tests the path from raw bytes to words: FrameReader cuts the stream into frames, read_status
 * turns an IF frame into fields, and the text functions word the values. The IF constants below
 * serve both ends, as stream content for the frame tests and as input with known fields for the
 * status tests, and at_start is also the good frame that gets spoiled one character at a time.
 * Changing one of them therefore means changing the expected fields as well.
 */
#include "commands/radio_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::commands {
namespace {

using Frames = std::vector<std::string>;

// The TS-440's IF answer (tests/real_frames.h) in the states the tests need.
constexpr const char* at_start = "IF00014000000     +00000000002000    ;";
// After the blanks: offset +0020, RIT 1, XIT 0, an unread 0, channel 09, transmit 0, mode 3,
// function 0, scan 1, split 0.
constexpr const char* rit_scan_cw = "IF00014111510     +00201000903010    ;";
constexpr const char* vfo_b_rit_xit = "IF00007000000     -00101100903100    ;";
// The function digit here is 0, so the status is VFO A with split on, RIT on and an offset of -120
// Hz.
constexpr const char* memory_split = "IF00014000000     -01201000002001    ;";
constexpr const char* memory_09 = "IF00007050000     +00000000903200    ;";
// Channel 45 has two different non-zero digits, so reading them in the wrong order or from the
// wrong place would show.
constexpr const char* transmitting = "IF00007050000     +00001104513110    ;";

// One reader takes all the pieces, so a frame begun in one piece can end in a later one, and a new
// reader for each call keeps leftovers from reaching the next case. An unfinished frame stays in
// the reader and is not returned.
Frames read_in_pieces(const std::vector<std::string>& pieces) {
  FrameReader reader;
  Frames frames;
  for (const std::string& piece : pieces) {
    // take returns its vector by value and the loop keeps it alive, so its strings can be moved
    // out.
    for (std::string& frame : reader.take(piece)) frames.push_back(std::move(frame));
  }
  return frames;
}

TEST(AnswerFrames, AssemblesFramesFromPiecesWithJunk) {
  // These two lengths lie on either side of FrameReader::longest_frame: 2 + 61 + 1 = 64 is kept, 2
  // + 62 + 1 = 65 is dropped. They are written as numbers, so they must change along with that
  // constant.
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
    // The message quotes the first piece, so a row needs at least one even when it expects no
    // frames.
    EXPECT_EQ(read_in_pieces(c.pieces), c.frames) << c.pieces[0];
  }
}

TEST(AnswerFrames, AnyCutOfTheStreamGivesTheSameFrames) {
  const std::string stream = std::string("xx\r\n") + at_start + "?;FA00014111510;" + memory_09;
  const Frames whole = {at_start, "?;", "FA00014111510;", memory_09};
  // Stops here if the uncut stream already fails, since each cut below would only repeat that
  // failure.
  ASSERT_EQ(read_in_pieces({stream}), whole);
  // Both ends are included, so the first and last cuts hand the reader an empty piece, which must
  // change nothing. The stream is 4 + 38 + 2 + 14 + 38 = 96 characters, which makes 97 cuts.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    EXPECT_EQ(read_in_pieces({stream.substr(0, cut), stream.substr(cut)}), whole) << cut;
  }
  std::vector<std::string> bytes;
  // The arguments are a count and a character: each string holds one byte of the stream.
  for (const char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(read_in_pieces(bytes), whole);
}

TEST(AnswerFrames, EndlessJunkWithoutASemicolonIsDropped) {
  FrameReader reader;
  const std::string junk(4096, 'Z');
  // 256 pieces of 4096 make 1 MiB with no semicolon, so the state of dropping an over-long frame
  // has to last from one call to the next.
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(reader.take(junk).empty());
  EXPECT_TRUE(reader.take(";").empty());  // the end of the junk, not a frame
  // Shows that the semicolon before it ended the dropping; otherwise this frame would be lost too.
  EXPECT_EQ(reader.take("?;"), Frames{"?;"});
}

TEST(StatusAnswer, ReadsTheVirtualRadiosAnswers) {
  // The rows fill RadioStatus by position, so they depend on the order in which its fields are
  // declared. The last row's 29,999,990,000 Hz does not fit in 32 bits, which checks that the
  // frequency is read at full width.
  const struct {
    const char* frame;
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
    // Must be an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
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

// Works on its own copy, so the caller's frame stays good for the next change. `position` is not
// checked and must lie inside the frame, 0 to 37 for an IF answer.
std::string changed(std::string frame, std::size_t position, char c) {
  frame[position] = c;
  return frame;
}

TEST(StatusAnswer, ALayoutNotKnownGivesNoFields) {
  const std::string good = at_start;
  // The shifted frame and the one after it still have 38 characters, so the length alone cannot
  // reject them. The last entry is split in two because a hex escape takes in every hex digit that
  // follows, and the "0" after \xb0 would otherwise become part of it.
  const std::string unknown[] = {
      "IF;",
      "IF00014000000     +00000000002000   ;",    // one short
      "IF00014000000     +00000000002000     ;",  // one long
      "IF00014000000      +0000000002000    ;",   // a field shifted
      "IF00014000000     +000000     0002000;",   // the layout no radio sends
      good.substr(0, good.size() - 1) + ":",      // no ";"
      "FA00014000000     +00000000002000    ;",
      changed(good, 1, 'X'),
      changed(good, 7, 'x'),   // frequency
      changed(good, 15, 'x'),  // the field after it
      changed(good, 18, ' '),  // offset sign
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
    // Some of these put back the character at_start already has there, which must be accepted just
    // the same.
    for (const char c : {'0', '5', ' '}) {
      EXPECT_TRUE(read_status(changed(good, position, c))) << changed(good, position, c);
    }
  }
}

TEST(StatusAnswer, WhatCountsAsAnAnswerToIf) {
  // This check is looser than read_status: "IFxyz;" counts as an answer here although no fields
  // can be read from it.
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
  EXPECT_EQ(khz_text(14'111'510), "14111.510 kHz");
  EXPECT_EQ(khz_text(7'050'000), "7050.000 kHz");
  EXPECT_EQ(khz_text(0), "0.000 kHz");
  EXPECT_EQ(khz_text(1), "0.001 kHz");
  // The largest value eleven digits can hold.
  EXPECT_EQ(khz_text(99'999'999'999), "99999999.999 kHz");
  EXPECT_EQ(offset_text(0), "+0.000 kHz");
  EXPECT_EQ(offset_text(120), "+0.120 kHz");
  EXPECT_EQ(offset_text(-1270), "-1.270 kHz");
  const char* const modes[] = {"0", "LSB", "USB", "CW", "FM", "AM", "FSK", "7", "8"};
  // 0, 7 and 8 lie outside the named modes and come out as digits. The loop's end must match the
  // array's nine entries.
  for (int mode = 0; mode <= 8; ++mode) EXPECT_EQ(mode_text(mode), modes[mode]) << mode;
}

}  // namespace
}  // namespace zorvik::commands
