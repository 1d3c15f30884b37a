/*
 * Checks how a radio's answer is judged against what a command was meant to do. A command number
 * and its words go through the real builder, whose report names the query to send and the state to
 * expect; the judging function then sets that report against a canned answer frame, for steps also
 * against a frame taken before the command. The verdict is an outcome plus a message, and the
 * tables pin both down to the exact wording. Later tests repeat this with frames from real radios,
 * with other radio families, and with frames cut up as a serial line delivers them.
 */
#include "commands/confirmation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands/build_command.h"
#include "commands/fake_parameters.h"
#include "commands/radio_answer.h"
#include "real_frames.h"

namespace zorvik::commands {
namespace {

// The TS-440's IF answer (tests/real_frames.h) with its fields set to the
// states the checks need.
constexpr const char* at_start = "IF00014000000     +00000000002000    ;";  // VFO A, USB
// Nearly every state is on at once: RIT, XIT, channel 45, transmit, VFO B and scan. After the sign
// come four offset digits, RIT, XIT, a 0, two channel digits, transmit, mode, function, scan and
// split, so "00001104513110" reads 0000 1 1 0 45 1 3 1 1 0.
constexpr const char* transmitting = "IF00007050000     +00001104513110    ;";
constexpr const char* vfo_b = "IF00007000000     -00101100903100    ;";  // RIT, XIT, -10 Hz
// vfo_b moved up by one 10 Hz dial step with all else unchanged, so the pair can serve as before
// and after.
constexpr const char* vfo_b_up = "IF00007000010     -00101100903100    ;";
constexpr const char* memory_09 = "IF00007050000     +00000000903200    ;";  // CW
// Frequency zero stands for an empty channel. With memory_99 it forms the pair that checks the
// wrap between the last channel and the first.
constexpr const char* memory_00 = "IF00000000000     -00101100003200    ;";  // empty
constexpr const char* memory_99 = "IF00000000000     -00101109903200    ;";
// RIT is on while XIT is off, offset +20 Hz, scan on, still on VFO A. As RIT and XIT differ here,
// a check that read the wrong one of the two digits would fail.
constexpr const char* rit_scanning = "IF00014111510     +00201000903010    ;";
// Split on while on VFO A, with RIT on and an offset of -120 Hz, so it also serves as a wrong
// answer to the offset-clearing command 19.
constexpr const char* split = "IF00014000000     -01201000002001    ;";
// Split is on but the function digit is 1, VFO B. Command 20 wants both split and VFO A, so this
// frame must still differ.
constexpr const char* split_on_b = "IF00007000000     +00000000002101    ;";
constexpr const char* vfo_a_down = "IF00013999990     +00000000002000    ;";
constexpr const char* offset_up = "IF00014000000     +00100000002000    ;";
constexpr const char* offset_minus_20 = "IF00007000000     -00201100903100    ;";
// The mode digit is 2 although the command that empties the channel sends mode 0; the frame shows
// a radio that cleared the frequency and kept a mode.
constexpr const char* emptied_09 = "IF00000000000     +00000000902200    ;";

// The check for command `command` built from `words` (positions 3, 4, 5
// of the command line), as a run makes it: the builder's report, never the
// text read back.
using Check = ExpectedReport;
// Builds with the builder's default family while the three-argument judge below assumes a TS-440.
// The two have to agree, because the size of a step in the report depends on the family.
Check check_of(int command, std::vector<std::string> words = {}) {
  CommandValues values;
  FakeParameters parameters(std::move(words));
  // EXPECT rather than ASSERT, as ASSERT cannot be used in a function that returns a value. After
  // a failed build the report may still be the default one, an identity query with no
  // expectations, so read this failure before any that follow it.
  EXPECT_EQ(build_command(command, values, parameters), BuildResult::built) << command;
  return values.report;
}

// Judged as a TS-440 reports.
Verdict judge(const Check& check, std::string_view frame,
              const std::optional<std::string>& before = std::nullopt) {
  // The qualified name reaches the four-argument function of the enclosing namespace, not this
  // shorthand. Tests for another family must call that one directly.
  return commands::judge(check, Family::ts440, frame, before);
}

TEST(ConfirmationCheck, EveryCommandGetsItsQuery) {
  // Words are given only where the builder asks for values; without them FakeParameters answers
  // that input has ended and the build fails. Only 9, 10, 17 and 18 want a state from before,
  // since their goal is a change and not a fixed value.
  const struct {
    int command;
    std::vector<std::string> words;
    const char* query;
    bool before_wanted;
  } cases[] = {
      {0, {}, "ID;", false},     {1, {}, "ID;", false},
      {2, {}, "IF;", false},     {3, {}, "IF;", false},
      {4, {}, "IF;", false},     {5, {"14111.510"}, "FA;", false},
      {6, {}, "IF;", false},     {7, {"-7050"}, "FB;", false},
      {8, {"3"}, "IF;", false},  {9, {}, "IF;", true},
      {10, {}, "IF;", true},     {11, {}, "ID;", false},
      {12, {}, "ID;", false},    {13, {"9", "7050", "3"}, "IF;", false},
      {14, {}, "IF;", false},    {15, {}, "IF;", false},
      {16, {}, "IF;", false},    {17, {}, "IF;", true},
      {18, {}, "IF;", true},     {19, {}, "IF;", false},
      {20, {}, "IF;", false},    {21, {}, "IF;", false},
      {22, {}, "IF;", false},    {23, {}, "IF;", false},
      {24, {}, "IF;", false},    {25, {}, "IF;", false},
      {26, {"9"}, "IF;", false}, {27, {}, "ID;", false},
      {28, {}, "ID;", false},    {29, {}, "ID;", false},
      {30, {}, "ID;", false},    {31, {}, "ID;", false},
      {32, {}, "ID;", false},    {33, {}, "ID;", false},
      {34, {}, "ID;", false},    {35, {}, "ID;", false},
      {36, {}, "ID;", false},
  };
  std::set<int> seen;
  for (const auto& c : cases) {
    const Check check = check_of(c.command, c.words);
    // The left side is a string_view, so the query is compared by its characters and not by
    // pointer.
    EXPECT_EQ(query_text(check.query), c.query) << c.command;
    EXPECT_EQ(wants_before(check), c.before_wanted) << c.command;
    seen.insert(c.command);
  }
  // 37 distinct numbers with a lowest of 0 and a highest of 36 leave no gap, so these three checks
  // together prove that the table covers each command. A new command needs a row and new limits
  // here.
  EXPECT_EQ(seen.size(), 37u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 36);
}

// Rows are filled by position, so the order of the fields is part of the format of every table
// below. `before` matters to the step commands; the other rows pass no_before.
struct Case {
  int command;
  std::vector<std::string> words;
  std::optional<std::string> before;
  std::string frame;
  Outcome outcome;
  std::string message;
};

void expect_verdicts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Verdict verdict = judge(check_of(c.command, c.words), c.frame, c.before);
    // The label goes with both failures of a row, since a loop over a table would otherwise not
    // tell which row failed. Only the first word is shown, and rows without words must not index
    // into the empty list.
    const std::string what = std::to_string(c.command) + " " +
                             (c.words.empty() ? std::string() : c.words[0]) + " -> " + c.frame;
    EXPECT_EQ(verdict.outcome, c.outcome) << what;
    EXPECT_EQ(verdict.message, c.message) << what;
  }
}

const auto confirmed = Outcome::confirmed;
const auto differs = Outcome::differs;
const auto answered = Outcome::answered;
const auto waiting = Outcome::waiting;
const auto unreadable = Outcome::unreadable;
// A nullopt constant and not an empty optional: it converts to the `before` field of a row and
// keeps the tables readable.
const std::nullopt_t no_before = std::nullopt;

// The expected value is the rounded hertz number that went into the text: 14111.510 kHz must come
// back as 00014111510. A minus sign only asks for the tuner and is dropped before the field is
// made, so -14111.510 expects the same digits. A frame with the right prefix and a wrong body is
// unreadable and ends the check, while one that answers another query leaves it waiting.
TEST(ConfirmationVerdict, VfoFrequencies) {
  expect_verdicts({
      {5, {"14111.510"}, no_before, "FA00014111510;", confirmed, ""},
      {5, {"-14111.510"}, no_before, "FA00014111510;", confirmed, ""},
      {7, {"7050"}, no_before, "FB00007050000;", confirmed, ""},
      {5,
       {"14111.510"},
       no_before,
       "FA00007050000;",
       differs,
       "VFO A is on 7050.000 kHz, not 14111.510 kHz"},
      {7,
       {"-7050"},
       no_before,
       "FB00007000000;",
       differs,
       "VFO B is on 7000.000 kHz, not 7050.000 kHz"},
      // Exactly eleven digits, or the answer cannot be read.
      {5,
       {"14111.510"},
       no_before,
       "FA14111510;",
       unreadable,
       "the radio's answer \"FA14111510;\" is not a status zorvik can read"},
      {5,
       {"14111.510"},
       no_before,
       "FA0014111510;",
       unreadable,
       "the radio's answer \"FA0014111510;\" is not a status zorvik can read"},
      {5,
       {"14111.510"},
       no_before,
       "FA000141115100;",
       unreadable,
       "the radio's answer \"FA000141115100;\" is not a status zorvik can read"},
      {5,
       {"14111.510"},
       no_before,
       "FA0001411151O;",
       unreadable,
       "the radio's answer \"FA0001411151O;\" is not a status zorvik can read"},
      {5,
       {"14111.510"},
       no_before,
       "FAxyz;",
       unreadable,
       "the radio's answer \"FAxyz;\" is not a status zorvik can read"},
      {7,
       {"7050"},
       no_before,
       "FB 0007050000;",
       unreadable,
       "the radio's answer \"FB 0007050000;\" is not a status zorvik can read"},
      // Not the answer: the radio's own IF frames, our query echoed, the
      // other VFO.
      {5, {"14111.510"}, no_before, at_start, waiting, ""},
      {5, {"14111.510"}, no_before, "IF;", waiting, ""},
      {5, {"14111.510"}, no_before, "FA;", waiting, ""},
      {5, {"14111.510"}, no_before, "FB00014111510;", waiting, ""},
      {7, {"7050"}, no_before, "FA00007050000;", waiting, ""},
      {5, {"14111.510"}, no_before, "ID004;", waiting, ""},
  });
}

// One frame often serves several commands, as each looks only at its own fields: rit_scanning
// confirms 15 (RIT on), 25 (XIT off) and 22 (scan on). Offsets are held in hertz but reported in
// kHz with a sign and three decimals, so +20 Hz reads +0.020 kHz. A mode without a name, such as
// 7, is shown as its number.
TEST(ConfirmationVerdict, StatesInTheIfAnswer) {
  expect_verdicts({
      {2, {}, no_before, at_start, confirmed, ""},
      {2, {}, no_before, transmitting, differs, "the radio is in transmit, not receive"},
      {3, {}, no_before, transmitting, confirmed, ""},
      {3, {}, no_before, at_start, differs, "the radio is in receive, not transmit"},
      {4, {}, no_before, at_start, confirmed, ""},
      {4, {}, no_before, vfo_b, differs, "the radio is on VFO B, not VFO A"},
      {4, {}, no_before, memory_09, differs, "the radio is on memory channel 09, not VFO A"},
      {6, {}, no_before, vfo_b, confirmed, ""},
      {6, {}, no_before, at_start, differs, "the radio is on VFO A, not VFO B"},
      {14, {}, no_before, memory_09, confirmed, ""},
      {14, {}, no_before, at_start, differs, "the radio is on VFO A, not the memory channels"},
      {8, {"2"}, no_before, at_start, confirmed, ""},
      {8, {"3"}, no_before, memory_09, confirmed, ""},
      {8, {"2"}, no_before, memory_09, differs, "the radio reports mode CW, not USB"},
      {8, {"6"}, no_before, at_start, differs, "the radio reports mode USB, not FSK"},
      {8, {"7"}, no_before, at_start, differs, "the radio reports mode USB, not 7"},
      {15, {}, no_before, rit_scanning, confirmed, ""},
      {15, {}, no_before, at_start, differs, "RIT is off, not on"},
      {16, {}, no_before, at_start, confirmed, ""},
      {16, {}, no_before, rit_scanning, differs, "RIT is on, not off"},
      {24, {}, no_before, vfo_b, confirmed, ""},
      {24, {}, no_before, rit_scanning, differs, "XIT is off, not on"},
      {25, {}, no_before, rit_scanning, confirmed, ""},
      {25, {}, no_before, vfo_b, differs, "XIT is on, not off"},
      {20, {}, no_before, split, confirmed, ""},
      {20, {}, no_before, at_start, differs, "split is off, not on"},
      {20, {}, no_before, split_on_b, differs, "the radio is on VFO B, not VFO A"},
      {21, {}, no_before, at_start, confirmed, ""},
      {21, {}, no_before, split, differs, "split is on, not off"},
      {22, {}, no_before, rit_scanning, confirmed, ""},
      {22, {}, no_before, at_start, differs, "scan is off, not on"},
      {23, {}, no_before, at_start, confirmed, ""},
      {23, {}, no_before, rit_scanning, differs, "scan is on, not off"},
      {19, {}, no_before, at_start, confirmed, ""},
      {19,
       {},
       no_before,
       rit_scanning,
       differs,
       "the RIT/XIT offset is +0.020 kHz, not +0.000 kHz"},
      {19, {}, no_before, split, differs, "the RIT/XIT offset is -0.120 kHz, not +0.000 kHz"},
  });
}

// Command 26 compares the function and the channel only, so the empty memory_00 confirms it.
// Command 13 also compares frequency and mode. When several fields are wrong the message names
// one: at_start misses the channel, frequency and mode for "9 7050 3", yet the function is what
// gets reported.
TEST(ConfirmationVerdict, MemoryChannels) {
  expect_verdicts({
      {26, {"9"}, no_before, memory_09, confirmed, ""},
      {26, {"0"}, no_before, memory_00, confirmed, ""},
      {26, {"12"}, no_before, memory_09, differs, "the radio is on memory channel 09, not 12"},
      {26, {"9"}, no_before, vfo_b, differs, "the radio is on VFO B, not the memory channels"},
      {13, {"9", "7050", "3"}, no_before, memory_09, confirmed, ""},
      {13, {"9", "-7050", "3"}, no_before, memory_09, confirmed, ""},
      {13,
       {"12", "7050", "3"},
       no_before,
       memory_09,
       differs,
       "the radio is on memory channel 09, not 12"},
      {13,
       {"9", "14111.510", "3"},
       no_before,
       memory_09,
       differs,
       "memory channel 09 is on 7050.000 kHz, not 14111.510 kHz"},
      {13, {"9", "7050", "2"}, no_before, memory_09, differs, "the radio reports mode CW, not USB"},
      {13,
       {"9", "7050", "3"},
       no_before,
       at_start,
       differs,
       "the radio is on VFO A, not the memory channels"},
      // Zero hertz with mode 0 empties the channel; the mode stays as it was.
      {13, {"9", "0", "0"}, no_before, emptied_09, confirmed, ""},
      {13,
       {"9", "0", "0"},
       no_before,
       memory_09,
       differs,
       "memory channel 09 is on 7050.000 kHz, not 0.000 kHz"},
  });
}

// The goal is worked out from the frame before: 7000.000 kHz and one step up gives 7000.010, and
// an offset of -10 Hz stepped up gives +0000. The function has to stay the same, so a switch from
// VFO A to VFO B differs before any frequency is compared. A refusal "?;" as the state before
// counts as having none and gives answered, whereas a malformed IF frame there is unreadable.
TEST(ConfirmationVerdict, StepsFromTheStateBefore) {
  expect_verdicts({
      {9, {}, vfo_b, vfo_b_up, confirmed, ""},
      {9, {}, vfo_b, vfo_b, differs, "VFO B is on 7000.000 kHz, not 7000.010 kHz"},
      {9, {}, at_start, vfo_b_up, differs, "the radio is on VFO B, not VFO A"},
      {10, {}, at_start, vfo_a_down, confirmed, ""},
      {10, {}, at_start, at_start, differs, "VFO A is on 14000.000 kHz, not 13999.990 kHz"},
      // In memory function the dial steps through the channels, round from
      // 99 to 00.
      {9, {}, memory_99, memory_00, confirmed, ""},
      {9, {}, memory_99, memory_99, differs, "the radio is on memory channel 99, not 00"},
      {10, {}, memory_00, memory_99, confirmed, ""},
      {10, {}, memory_09, memory_09, differs, "the radio is on memory channel 09, not 08"},
      {17, {}, at_start, offset_up, confirmed, ""},
      {17,
       {},
       at_start,
       "IF00014000000     +01000000002000    ;",
       differs,
       "the RIT/XIT offset is +0.100 kHz, not +0.010 kHz"},
      {17, {}, vfo_b, "IF00007000000     +00001100903100    ;", confirmed, ""},
      {17, {}, at_start, at_start, differs, "the RIT/XIT offset is +0.000 kHz, not +0.010 kHz"},
      {18, {}, vfo_b, offset_minus_20, confirmed, ""},
      {18, {}, at_start, "IF00014000000     -00100000002000    ;", confirmed, ""},
      {18, {}, vfo_b, vfo_b, differs, "the RIT/XIT offset is -0.010 kHz, not -0.020 kHz"},
      // A state before that cannot be read is not a status; without one, or
      // while the radio scans
      // (its dial moves by itself), an answer is all there is to check.
      {9, {}, no_before, vfo_b, answered, ""},
      {17, {}, no_before, at_start, answered, ""},
      {9,
       {},
       std::string("IF00007000000;"),
       vfo_b,
       unreadable,
       "the radio's answer \"IF00007000000;\" is not a status zorvik can read"},
      {9, {}, std::string("?;"), vfo_b, answered, ""},
      {9, {}, rit_scanning, at_start, answered, ""},
      {18, {}, rit_scanning, at_start, answered, ""},
  });
}

TEST(ConfirmationVerdict, CommandsWithNoStateNeedAnIdentity) {
  // These are the commands whose query is "ID;" in the table of the first test. A command that
  // gains a state to read back has to leave this list and join the status checks.
  for (const int command : {0, 1, 11, 12, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}) {
    const Check check = check_of(command);
    // The number of digits after ID does not matter, as "ID0;" shows, but at least one is needed:
    // "ID;" alone is taken for the echo of the query. The best outcome here is answered, not
    // confirmed, because an identity says nothing about the effect.
    for (const char* frame : {"ID004;", "ID019;", "ID0;"}) {
      EXPECT_EQ(judge(check, frame).outcome, Outcome::answered) << command << " " << frame;
    }
    // Its own query echoed, and anything but an identity, are not the answer.
    for (const char* frame : {"ID;", at_start, "IF0;", "FA00014000000;", "VR;"}) {
      // "IF0;" is merely skipped here, although the same frame is unreadable to a check that asked
      // for the status. Whether a frame is malformed only counts when it answers the query that
      // was sent.
      EXPECT_EQ(judge(check, frame).outcome, Outcome::waiting) << command << " " << frame;
    }
  }
}

TEST(ConfirmationVerdict, ARefusalEndsEveryCheck) {
  // Indexed by command number from 0 to 26, two to a row, so the position of each entry matters. 5
  // and 7 take a frequency, 8 a mode, 13 a channel, frequency and mode, and 26 a channel.
  const std::vector<std::string> words[] = {{},    {},
                                            {},    {},
                                            {},    {"-14111.510"},
                                            {},    {"7050"},
                                            {"3"}, {},
                                            {},    {},
                                            {},    {"9", "7050", "3"},
                                            {},    {},
                                            {},    {},
                                            {},    {},
                                            {},    {},
                                            {},    {},
                                            {},    {},
                                            {"9"}};
  for (int command = 0; command <= 36; ++command) {
    // The array ends at command 26; the later commands take no words and must not index past it.
    const Check check =
        check_of(command, command < 27 ? words[command] : std::vector<std::string>{});
    // Each command is judged with and without a state before, so a refusal has to win over the
    // step logic, which would otherwise settle for answered when there is no earlier state.
    for (const std::optional<std::string>& before :
         {std::optional<std::string>(), std::optional<std::string>(at_start)}) {
      const Verdict verdict = judge(check, "?;", before);
      EXPECT_EQ(verdict.outcome, Outcome::refused) << command;
      EXPECT_EQ(verdict.message, "the radio refused the command") << command;
    }
  }
}

TEST(ConfirmationVerdict, NothingUnreadableIsAConfirmation) {
  // All of these open with IF and more, so they count as the answer and cannot be skipped as
  // waiting. The blanks are checked too: an x or a minus sign in the filler makes the frame
  // unreadable, though digits there are accepted, as the later radio's frames show below.
  const std::string unknown[] = {
      "IF0;",
      "IFgarbage;",
      "IF00014000000     +0000000000200;",        // 33 characters: no split
      "IF00014000000     +00000000002000     ;",  // 39
      "IF00014000000     +000000     0002000;",   // the layout no radio sends
      "IF0001400000A     +00000000002000    ;",
      "IF00014000000     +0000000000X000    ;",  // mode X
      "IF00014000000     +00000000002020    ;",  // scan "2"
      "IF00014000000     +00000000002000  x ;",
      "IF00014000000  -  +00000000002000    ;",
  };
  // With the four step commands further down, these are all the commands whose query is "IF;" in
  // the first table. A new one belongs here or in the list of steps.
  const struct {
    int command;
    std::vector<std::string> words;
  } checks[] = {
      {2, {}},  {3, {}},  {4, {}},  {6, {}},  {8, {"2"}},  {13, {"9", "7050", "3"}},
      {14, {}}, {15, {}}, {16, {}}, {19, {}}, {20, {}},    {21, {}},
      {22, {}}, {23, {}}, {24, {}}, {25, {}}, {26, {"9"}},
  };
  for (const std::string& frame : unknown) {
    const std::string message =
        "the radio's answer \"" + frame + "\" is not a status zorvik can read";
    for (const auto& c : checks) {
      const Verdict verdict = judge(check_of(c.command, c.words), frame);
      EXPECT_EQ(verdict.outcome, Outcome::unreadable) << c.command << " " << frame;
      EXPECT_EQ(verdict.message, message) << c.command << " " << frame;
    }
    // A step rests on two frames, so each bad frame is tried once as the answer and once as the
    // state before. Either one must stop the verdict, since a goal worked out from an unreadable
    // start would mean nothing.
    for (const int step : {9, 10, 17, 18}) {
      EXPECT_EQ(judge(check_of(step), frame, std::string(at_start)).outcome, Outcome::unreadable)
          << frame;
      EXPECT_EQ(judge(check_of(step), at_start, frame).outcome, Outcome::unreadable) << frame;
    }
  }
}

TEST(ConfirmationVerdict, RealRadiosFramesAreRead) {
  for (const test_support::RealFrame& real : test_support::real_frames) {
    SCOPED_TRACE(std::string(real.radio) + ": " + real.source);
    const auto status = read_status(real.frame);
    // ASSERT, because the lines below dereference the result. It leaves the whole test, so the
    // frames after a failing one are not tried in that run.
    ASSERT_TRUE(status.has_value()) << real.frame;
    EXPECT_EQ(status->hz, real.hz);
    EXPECT_EQ(status->offset_hz, real.offset_hz);
    EXPECT_EQ(status->channel, real.channel);
    EXPECT_EQ(status->transmitting, real.transmitting);
    EXPECT_EQ(status->mode, real.mode);
    EXPECT_EQ(status->function, real.function);
    // These four verdicts hold only for a radio in receive on VFO A: commands 4 and 2 ask for just
    // that, 6 and 3 for VFO B and transmit. A frame captured in any other state cannot join the
    // list without changing them.
    EXPECT_EQ(judge(check_of(4), real.frame).outcome, Outcome::confirmed);
    EXPECT_EQ(judge(check_of(2), real.frame).outcome, Outcome::confirmed);
    EXPECT_EQ(judge(check_of(3), real.frame).outcome, Outcome::differs);
    EXPECT_EQ(judge(check_of(6), real.frame).outcome, Outcome::differs);
  }
}

TEST(ConfirmationVerdict, RealFramesOutOfTheLayoutAreNotAStatus) {
  for (const test_support::UnreadableFrame& real : test_support::unreadable_real_frames) {
    SCOPED_TRACE(std::string(real.radio) + ": " + real.source);
    EXPECT_FALSE(read_status(real.frame).has_value());
    // Unreadable, not waiting: these frames still count as the answer to "IF;", so the operator is
    // told about them at once and the check does not run on.
    EXPECT_EQ(judge(check_of(4), real.frame).outcome, Outcome::unreadable);
  }
}

TEST(ConfirmationVerdict, TheLaterRadiosFrameIsJudgedAsTheTs440s) {
  using test_support::ts440_frame;
  // Fills the two blank stretches of the frame with digits: the five characters at 13 to 17, after
  // IF and eleven frequency digits, and the four at 33 to 36, just before the semicolon. The
  // replacements have the same lengths, so every field in between keeps its place.
  const auto later = [](std::string frame) {
    return frame.replace(13, 5, "00005").replace(33, 4, "0000");
  };
  // The arguments of ts440_frame run in the order of the frame: frequency, offset, RIT, XIT,
  // channel, transmit, mode, function, scan, split. Setting split for command 20 therefore means
  // spelling out all that come before it.
  const struct {
    int command;
    std::vector<std::string> words;
    std::string before;  // a TS-440 frame; the later radio's is made alike
    std::string after;
  } cases[] = {
      {3, {}, "", ts440_frame(14'000'000, "+0000", '0', '0', "00", '1')},
      {8, {"3"}, "", ts440_frame(14'000'000, "+0000", '0', '0', "00", '0', '3')},
      {26, {"45"}, "", ts440_frame(7'050'000, "+0000", '0', '0', "45", '0', '3', '2')},
      {20, {}, "", ts440_frame(14'000'000, "+0000", '0', '0', "00", '0', '2', '0', '0', '1')},
      {22, {}, "", ts440_frame(14'000'000, "+0000", '0', '0', "00", '0', '2', '0', '1')},
      {15, {}, "", ts440_frame(14'000'000, "+0020", '1')},
      {24, {}, "", ts440_frame(14'000'000, "-0020", '0', '1')},
      {9, {}, ts440_frame(14'000'000), ts440_frame(14'000'010)},
      {17, {}, ts440_frame(14'000'000, "-0010"), ts440_frame(14'000'000, "+0000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + ": " + c.after);
    const Check check = check_of(c.command, c.words);
    for (const bool later_radio : {false, true}) {
      std::optional<std::string> before;
      // An empty string marks a command that needs no earlier state, and then `before` stays
      // unset. Where there is one, both frames are put in the same layout, as they would come from
      // the same radio.
      if (!c.before.empty()) before = later_radio ? later(c.before) : c.before;
      const std::string after = later_radio ? later(c.after) : c.after;
      // The frame a radio would send had it done nothing: the earlier state for a step, else the
      // default frame. A new case must ask for something the default frame does not already show,
      // or the second check below finds it confirmed.
      const std::string ignored = c.before.empty() ? ts440_frame(14'000'000) : c.before;
      EXPECT_EQ(judge(check, after, before).outcome, Outcome::confirmed) << later_radio;
      // Unchanged: the setting was ignored.
      EXPECT_EQ(judge(check, later_radio ? later(ignored) : ignored, before).outcome,
                Outcome::differs)
          << later_radio;
    }
  }
}

TEST(ConfirmationCheck, TheCheckIsWhatTheBuilderMade) {
  // What was built is what is expected, whatever the text looks like: a
  // mode or channel no radio has cannot be confirmed.
  EXPECT_EQ(judge(check_of(8, {"12"}), at_start).message, "the radio reports mode USB, not 12");
  // FakeParameters refuses only numbers too large for a 16-bit field, so 123 is built and then
  // expected as it stands. The mismatch shows up in the verdict and not as a failed build.
  EXPECT_EQ(judge(check_of(26, {"123"}), memory_09).message,
            "the radio is on memory channel 09, not 123");
  EXPECT_EQ(judge(check_of(5, {"-14111.510"}), "FA00014111510;").outcome, Outcome::confirmed);
  // The words are channel, frequency and mode, at positions 3, 4 and 5. The fields are read
  // straight from the report, and -7050 has to appear there as plain 7050000 Hz without its sign.
  const Check write = check_of(13, {"45", "-7050", "3"});
  EXPECT_EQ(write.query, Query::status);
  EXPECT_EQ(write.expected.channel, 45);
  EXPECT_EQ(write.expected.hz, 7'050'000u);
  EXPECT_EQ(write.expected.mode, 3);
}

// Where a family's step is the radio's own setting (the TS-890's dial,
// simts890.c:651-669; the TS-850's 20 Hz RIT step, ts850.c:303), the
// direction of the change is checked, in the frames each family reads.
TEST(ConfirmationVerdict, AStepOfTheRadiosOwnSizeIsCheckedByItsDirection) {
  const std::string at_14000 = "IF00014000000     +00000000002000    ;";
  const std::string up_1k = "IF00014001000     +00000000002000    ;";
  const std::string down_1k = "IF00013999000     +00000000002000    ;";
  const std::string rit_plus_20 = "IF00014000000     +00201000002000    ;";
  const std::string rit_minus_20 = "IF00014000000     -00201000002000    ;";
  const std::string memory_07 = "IF00007050000     +00000000703200    ;";
  const std::string memory_08 = "IF00007050000     +00000000803200    ;";
  // The rows come in two kinds. With a step size of 0 in the report any move the right way
  // confirms, so 14000 to 14001 kHz is up, and the message says "not up from". With a fixed size
  // the exact goal counts, so +20 Hz fails where +10 was due.
  const struct {
    Family family;
    int command;
    std::string before;
    std::string after;
    Outcome outcome;
    std::string message;
  } cases[] = {
      {Family::ts890, 9, at_14000, up_1k, Outcome::confirmed, ""},
      {Family::ts890, 10, at_14000, down_1k, Outcome::confirmed, ""},
      {Family::ts890, 9, at_14000, at_14000, Outcome::differs,
       "VFO A is on 14000.000 kHz, not up from 14000.000 kHz"},
      {Family::ts890, 9, at_14000, down_1k, Outcome::differs,
       "VFO A is on 13999.000 kHz, not up from 14000.000 kHz"},
      {Family::ts2000, 10, memory_08, memory_07, Outcome::confirmed, ""},
      {Family::ts2000, 10, memory_08, memory_08, Outcome::differs,
       "the radio is still on memory channel 08"},
      {Family::ts450, 17, at_14000, rit_plus_20, Outcome::confirmed, ""},
      {Family::ts450, 18, at_14000, rit_minus_20, Outcome::confirmed, ""},
      {Family::ts450, 17, rit_plus_20, at_14000, Outcome::differs,
       "the RIT/XIT offset is +0.000 kHz, not up from +0.020 kHz"},
      // A fixed step stays exact: 20 Hz is not the TS-590's 10.
      {Family::ts590, 17, at_14000, rit_plus_20, Outcome::differs,
       "the RIT/XIT offset is +0.020 kHz, not +0.010 kHz"},
  };
  for (const auto& c : cases) {
    // Fresh for each row, because the builder writes its result into it and nothing may carry over
    // from the row before.
    CommandValues values;
    FakeParameters parameters;
    // check_of cannot be used here, as it passes no family. The same family has to go to the
    // builder, which sets the step size, and to the judge, which reads the frames.
    ASSERT_EQ(build_command(c.command, values, parameters, c.family), BuildResult::built);
    const Verdict verdict = commands::judge(values.report, c.family, c.after, c.before);
    EXPECT_EQ(verdict.outcome, c.outcome) << facts(c.family).name << " " << c.command;
    EXPECT_EQ(verdict.message, c.message) << facts(c.family).name << " " << c.command;
  }
}

// What the caller does: frames from the reader, judged one by one until one
// is not skipped.
Verdict first_verdict(const Check& check, const std::vector<std::string>& pieces,
                      const std::optional<std::string>& before = std::nullopt) {
  // One reader for all the pieces, since it holds the unfinished end of a frame until the next
  // piece arrives. A new reader for each piece would lose every frame that is split between two.
  FrameReader reader;
  for (const std::string& piece : pieces) {
    for (const std::string& frame : reader.take(piece)) {
      Verdict verdict = judge(check, frame, before);
      // The first frame that is not skipped decides, and later ones are not looked at. In
      // "?;FA00014111510;" the refusal stands even though a matching answer follows it.
      if (verdict.outcome != Outcome::waiting) return verdict;
    }
  }
  // Nothing answered the query. The rows that expect waiting rely on a default verdict having that
  // outcome.
  return {};
}

TEST(ConfirmationVerdict, FramesAsTheyArriveFromTheLine) {
  const Check fa = check_of(5, {"14111.510"});
  // Carries the very frequency that was asked for, yet must not confirm it: the check sent "FA;"
  // and only an FA frame answers that.
  const std::string unsolicited = "IF00014111510     +00000000002000    ;";
  // The pieces are cut in the middle of fields on purpose. An over-long frame is dropped by the
  // reader and so ends in waiting, while a complete FA frame with a digit too many reaches the
  // judge and is unreadable. A line end inside a frame breaks it, but one between frames does no
  // harm.
  const struct {
    const Check check;
    std::vector<std::string> pieces;
    Outcome outcome;
  } cases[] = {
      // The radio's own IF frames (auto information) before the FA answer.
      {fa, {unsolicited + unsolicited + "FA00014111510;"}, Outcome::confirmed},
      {fa,
       {unsolicited.substr(0, 9), unsolicited.substr(9) + "FA000", "14111510;"},
       Outcome::confirmed},
      {fa, {"IF00007050000     +00000000002000    ;FA00007050000;"}, Outcome::differs},
      {fa, {unsolicited, "?;FA00014111510;"}, Outcome::refused},
      {fa, {unsolicited, unsolicited}, Outcome::waiting},
      // Line noise and an over-long frame before the answer.
      {fa,
       {"\r\n\x01garbage", std::string(200, '#') + ";FA;\r\nFA00014111510;"},
       Outcome::confirmed},
      {fa, {"FA000" + std::string(80, '1') + ";"}, Outcome::waiting},
      {fa, {"FA0001\n4111510;"}, Outcome::waiting},  // broken by a line end
      {check_of(14), {"\r\nIF00007050", "000     +00000000903", "200    ;"}, Outcome::confirmed},
      {check_of(14), {"IF;", "IF00014000000     +00000000002000    ;"}, Outcome::differs},
      {check_of(3), {"?;", "IF00014000000     +00000000002000    ;"}, Outcome::refused},
  };
  for (const auto& c : cases) {
    // The first piece labels a failure, so each row needs at least one.
    EXPECT_EQ(first_verdict(c.check, c.pieces).outcome, c.outcome) << c.pieces[0];
  }
  // The cut falls inside the frequency: "IF0001400" and "0010" join to 14000.010 kHz, one 10 Hz
  // step above the 14000.000 of at_start. Had the halves not been joined, there would be no frame
  // to judge.
  EXPECT_EQ(first_verdict(check_of(9), {"IF0001400", "0010     +00000000002000    ;"},
                          std::string(at_start))
                .outcome,
            Outcome::confirmed);
}

}  // namespace
}  // namespace zorvik::commands
