#include "commands/confirmation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "commands/radio_answer.h"

namespace zorvik::commands {
namespace {

// IF answers as the virtual radio (build/zorvik-radio) gave them, and a few
// made from them by changing one field.
constexpr const char* at_start = "IF00014000000     +000000     0002000;";  // VFO A, USB
constexpr const char* transmitting = "IF00007050000     +000011     4513110;";
constexpr const char* vfo_b = "IF00007000000     -001011     0903100;";  // RIT, XIT, -10 Hz
constexpr const char* vfo_b_up = "IF00007000010     -001011     0903100;";
constexpr const char* memory_09 = "IF00007050000     +000000     0903200;";  // CW
constexpr const char* memory_00 = "IF00000000000     -001011     0003200;";  // empty
constexpr const char* memory_99 = "IF00000000000     -001011     9903200;";
constexpr const char* rit_scanning = "IF00014111510     +002010     0903010;";
constexpr const char* split = "IF00014000000     -012010     0002001;";
constexpr const char* split_on_b = "IF00007000000     +000000     0002101;";
constexpr const char* vfo_a_down = "IF00013999990     +000000     0002000;";
constexpr const char* offset_up = "IF00014000000     +001000     0002000;";
constexpr const char* offset_minus_20 = "IF00007000000     -002011     0903100;";
constexpr const char* emptied_09 = "IF00000000000     +000000     0902200;";

constexpr const char* memory_write_09 = ";FN0;MW0 090000705000030    ;FN2;MC009;";

TEST(ConfirmationCheck, EveryCommandGetsItsQuery) {
  const struct {
    int command;
    const char* text;
    const char* query;
    bool before_wanted;
  } cases[] = {
      {0, ";;", "IF;", false},           {1, ";VR;", "IF;", false},
      {2, ";RX;", "IF;", false},         {3, ";TX;", "IF;", false},
      {4, ";FN0;", "IF;", false},        {5, ";FA00014111510;", "FA;", false},
      {6, ";FN1;", "IF;", false},        {7, ";FB00007050000;AT1;", "FB;", false},
      {8, ";MD3;", "IF;", false},        {9, ";UP;", "IF;", true},
      {10, ";DN;", "IF;", true},         {11, ";LK1;", "IF;", false},
      {12, ";LK0;", "IF;", false},       {13, memory_write_09, "IF;", false},
      {14, ";FN2;", "IF;", false},       {15, ";RT1;", "IF;", false},
      {16, ";RT0;", "IF;", false},       {17, ";RU;", "IF;", true},
      {18, ";RD;", "IF;", true},         {19, ";RC;", "IF;", false},
      {20, ";FN0;SP1;", "IF;", false},   {21, ";FN0;SP0;", "IF;", false},
      {22, ";SC1;", "IF;", false},       {23, ";SC0;", "IF;", false},
      {24, ";XT1;", "IF;", false},       {25, ";XT0;", "IF;", false},
      {26, ";FN2;MC009;", "IF;", false}, {27, ";;", "IF;", false},
      {28, ";;", "IF;", false},          {29, ";;", "IF;", false},
      {30, ";;", "IF;", false},          {31, ";;", "IF;", false},
      {32, ";;", "IF;", false},          {33, ";;", "IF;", false},
      {34, ";;", "IF;", false},          {35, ";;", "IF;", false},
      {36, ";AT1;", "IF;", false},
  };
  std::set<int> seen;
  for (const auto& c : cases) {
    const Check check = check_for(c.command, c.text);
    EXPECT_EQ(check.query, c.query) << c.command;
    EXPECT_EQ(check.before_wanted, c.before_wanted) << c.command;
    seen.insert(c.command);
  }
  EXPECT_EQ(seen.size(), 37u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 36);
}

struct Case {
  int command;
  std::string text;
  std::optional<std::string> before;
  std::string frame;
  Outcome outcome;
  std::string message;
};

void expect_verdicts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Verdict verdict = judge(check_for(c.command, c.text), c.frame, c.before);
    EXPECT_EQ(verdict.outcome, c.outcome) << c.command << " " << c.text << " -> " << c.frame;
    EXPECT_EQ(verdict.message, c.message) << c.command << " " << c.text << " -> " << c.frame;
  }
}

const auto confirmed = Outcome::confirmed;
const auto differs = Outcome::differs;
const auto answered = Outcome::answered;
const auto waiting = Outcome::waiting;
const std::nullopt_t no_before = std::nullopt;

TEST(ConfirmationVerdict, VfoFrequencies) {
  expect_verdicts({
      {5, ";FA00014111510;", no_before, "FA00014111510;", confirmed, ""},
      {5, ";FA00014111510;AT1;", no_before, "FA00014111510;", confirmed, ""},
      {7, ";FB00007050000;", no_before, "FB00007050000;", confirmed, ""},
      {5, ";FA00014111510;", no_before, "FA00007050000;", differs,
       "VFO A is on 7050.000 kHz, not 14111.510 kHz"},
      {7, ";FB00007050000;AT1;", no_before, "FB00007000000;", differs,
       "VFO B is on 7000.000 kHz, not 7050.000 kHz"},
      // Eleven digits, compared as digits: the same hertz written otherwise
      // is not what was sent.
      {5, ";FA00014111510;", no_before, "FA14111510;", answered, ""},
      {5, ";FA00014111510;", no_before, "FA000141115100;", answered, ""},
      {5, ";FA00014111510;", no_before, "FA0001411151O;", answered, ""},
      // Not the answer: the radio's own IF frames, our query echoed, the
      // other VFO.
      {5, ";FA00014111510;", no_before, at_start, waiting, ""},
      {5, ";FA00014111510;", no_before, "IF;", waiting, ""},
      {5, ";FA00014111510;", no_before, "FA;", waiting, ""},
      {5, ";FA00014111510;", no_before, "FB00014111510;", waiting, ""},
      {7, ";FB00007050000;", no_before, "FA00007050000;", waiting, ""},
      {5, ";FA00014111510;", no_before, "ID004;", waiting, ""},
  });
}

TEST(ConfirmationVerdict, StatesInTheIfAnswer) {
  expect_verdicts({
      {2, ";RX;", no_before, at_start, confirmed, ""},
      {2, ";RX;", no_before, transmitting, differs, "the radio is in transmit, not receive"},
      {3, ";TX;", no_before, transmitting, confirmed, ""},
      {3, ";TX;", no_before, at_start, differs, "the radio is in receive, not transmit"},
      {4, ";FN0;", no_before, at_start, confirmed, ""},
      {4, ";FN0;", no_before, vfo_b, differs, "the radio is on VFO B, not VFO A"},
      {4, ";FN0;", no_before, memory_09, differs, "the radio is on memory channel 09, not VFO A"},
      {6, ";FN1;", no_before, vfo_b, confirmed, ""},
      {6, ";FN1;", no_before, at_start, differs, "the radio is on VFO A, not VFO B"},
      {14, ";FN2;", no_before, memory_09, confirmed, ""},
      {14, ";FN2;", no_before, at_start, differs, "the radio is on VFO A, not the memory channels"},
      {8, ";MD2;", no_before, at_start, confirmed, ""},
      {8, ";MD3;", no_before, memory_09, confirmed, ""},
      {8, ";MD2;", no_before, memory_09, differs, "the radio reports mode CW, not USB"},
      {8, ";MD6;", no_before, at_start, differs, "the radio reports mode USB, not FSK"},
      {8, ";MD7;", no_before, at_start, differs, "the radio reports mode USB, not 7"},
      {15, ";RT1;", no_before, rit_scanning, confirmed, ""},
      {15, ";RT1;", no_before, at_start, differs, "RIT is off, not on"},
      {16, ";RT0;", no_before, at_start, confirmed, ""},
      {16, ";RT0;", no_before, rit_scanning, differs, "RIT is on, not off"},
      {24, ";XT1;", no_before, vfo_b, confirmed, ""},
      {24, ";XT1;", no_before, rit_scanning, differs, "XIT is off, not on"},
      {25, ";XT0;", no_before, rit_scanning, confirmed, ""},
      {25, ";XT0;", no_before, vfo_b, differs, "XIT is on, not off"},
      {20, ";FN0;SP1;", no_before, split, confirmed, ""},
      {20, ";FN0;SP1;", no_before, at_start, differs, "split is off, not on"},
      {20, ";FN0;SP1;", no_before, split_on_b, differs, "the radio is on VFO B, not VFO A"},
      {21, ";FN0;SP0;", no_before, at_start, confirmed, ""},
      {21, ";FN0;SP0;", no_before, split, differs, "split is on, not off"},
      {22, ";SC1;", no_before, rit_scanning, confirmed, ""},
      {22, ";SC1;", no_before, at_start, differs, "scan is off, not on"},
      {23, ";SC0;", no_before, at_start, confirmed, ""},
      {23, ";SC0;", no_before, rit_scanning, differs, "scan is on, not off"},
      {19, ";RC;", no_before, at_start, confirmed, ""},
      {19, ";RC;", no_before, rit_scanning, differs,
       "the RIT/XIT offset is +0.020 kHz, not +0.000 kHz"},
      {19, ";RC;", no_before, split, differs, "the RIT/XIT offset is -0.120 kHz, not +0.000 kHz"},
  });
}

TEST(ConfirmationVerdict, MemoryChannels) {
  expect_verdicts({
      {26, ";FN2;MC009;", no_before, memory_09, confirmed, ""},
      {26, ";FN2;MC000;", no_before, memory_00, confirmed, ""},
      {26, ";FN2;MC012;", no_before, memory_09, differs,
       "the radio is on memory channel 09, not 12"},
      {26, ";FN2;MC009;", no_before, vfo_b, differs,
       "the radio is on VFO B, not the memory channels"},
      {13, memory_write_09, no_before, memory_09, confirmed, ""},
      {13, std::string(memory_write_09) + "AT1;", no_before, memory_09, confirmed, ""},
      {13, ";FN0;MW0 120000705000030    ;FN2;MC012;", no_before, memory_09, differs,
       "the radio is on memory channel 09, not 12"},
      {13, ";FN0;MW0 090001411151030    ;FN2;MC009;", no_before, memory_09, differs,
       "memory channel 09 is on 7050.000 kHz, not 14111.510 kHz"},
      {13, ";FN0;MW0 090000705000020    ;FN2;MC009;", no_before, memory_09, differs,
       "the radio reports mode CW, not USB"},
      {13, memory_write_09, no_before, at_start, differs,
       "the radio is on VFO A, not the memory channels"},
      // Zero hertz with mode 0 empties the channel; the mode stays as it was.
      {13, ";FN0;MW0 090000000000000    ;FN2;MC009;", no_before, emptied_09, confirmed, ""},
      {13, ";FN0;MW0 090000000000000    ;FN2;MC009;", no_before, memory_09, differs,
       "memory channel 09 is on 7050.000 kHz, not 0.000 kHz"},
  });
}

TEST(ConfirmationVerdict, StepsFromTheStateBefore) {
  expect_verdicts({
      {9, ";UP;", vfo_b, vfo_b_up, confirmed, ""},
      {9, ";UP;", vfo_b, vfo_b, differs, "VFO B is on 7000.000 kHz, not 7000.010 kHz"},
      {9, ";UP;", at_start, vfo_b_up, differs, "the radio is on VFO B, not VFO A"},
      {10, ";DN;", at_start, vfo_a_down, confirmed, ""},
      {10, ";DN;", at_start, at_start, differs, "VFO A is on 14000.000 kHz, not 13999.990 kHz"},
      // In memory function the dial steps through the channels, round from
      // 99 to 00.
      {9, ";UP;", memory_99, memory_00, confirmed, ""},
      {9, ";UP;", memory_99, memory_99, differs, "the radio is on memory channel 99, not 00"},
      {10, ";DN;", memory_00, memory_99, confirmed, ""},
      {10, ";DN;", memory_09, memory_09, differs, "the radio is on memory channel 09, not 08"},
      {17, ";RU;", at_start, offset_up, confirmed, ""},
      {17, ";RU;", at_start, "IF00014000000     +010000     0002000;", differs,
       "the RIT/XIT offset is +0.100 kHz, not +0.010 kHz"},
      {17, ";RU;", vfo_b, "IF00007000000     +000011     0903100;", confirmed, ""},
      {17, ";RU;", at_start, at_start, differs, "the RIT/XIT offset is +0.000 kHz, not +0.010 kHz"},
      {18, ";RD;", vfo_b, offset_minus_20, confirmed, ""},
      {18, ";RD;", at_start, "IF00014000000     -001000     0002000;", confirmed, ""},
      {18, ";RD;", vfo_b, vfo_b, differs, "the RIT/XIT offset is -0.010 kHz, not -0.020 kHz"},
      // Without a state before that can be read, or while the radio scans
      // (its dial moves by itself), an answer is all there is to check.
      {9, ";UP;", no_before, vfo_b, answered, ""},
      {17, ";RU;", no_before, at_start, answered, ""},
      {9, ";UP;", std::string("IF;"), vfo_b, answered, ""},
      {9, ";UP;", std::string("IF00007000000;"), vfo_b, answered, ""},
      {9, ";UP;", std::string("?;"), vfo_b, answered, ""},
      {9, ";UP;", rit_scanning, at_start, answered, ""},
      {18, ";RD;", rit_scanning, at_start, answered, ""},
  });
}

TEST(ConfirmationVerdict, CommandsThatOnlyNeedAnAnswer) {
  for (const int command : {0, 1, 11, 12, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}) {
    const Check check = check_for(command, command == 36 ? ";AT1;" : ";;");
    for (const char* frame : {at_start, transmitting, memory_09, "IF0;"}) {
      EXPECT_EQ(judge(check, frame).outcome, Outcome::answered) << command << " " << frame;
    }
    EXPECT_EQ(judge(check, "IF;").outcome, Outcome::waiting) << command;
    EXPECT_EQ(judge(check, "FA00014000000;").outcome, Outcome::waiting) << command;
  }
}

TEST(ConfirmationVerdict, ARefusalEndsEveryCheck) {
  const char* const texts[] = {";;",         ";VR;",
                               ";RX;",       ";TX;",
                               ";FN0;",      ";FA00014111510;AT1;",
                               ";FN1;",      ";FB00007050000;",
                               ";MD3;",      ";UP;",
                               ";DN;",       ";LK1;",
                               ";LK0;",      memory_write_09,
                               ";FN2;",      ";RT1;",
                               ";RT0;",      ";RU;",
                               ";RD;",       ";RC;",
                               ";FN0;SP1;",  ";FN0;SP0;",
                               ";SC1;",      ";SC0;",
                               ";XT1;",      ";XT0;",
                               ";FN2;MC009;"};
  for (int command = 0; command <= 36; ++command) {
    const char* text = command < 27 ? texts[command] : command == 36 ? ";AT1;" : ";;";
    for (const std::optional<std::string>& before :
         {std::optional<std::string>(), std::optional<std::string>(at_start)}) {
      const Verdict verdict = judge(check_for(command, text), "?;", before);
      EXPECT_EQ(verdict.outcome, Outcome::refused) << command;
      EXPECT_EQ(verdict.message, "the radio refused the command") << command;
    }
  }
}

TEST(ConfirmationVerdict, ALayoutNotKnownIsOnlyAnAnswer) {
  const char* const unknown[] = {
      "IF0;",
      "IF00014000000     +000000     000200;",
      "IF00014000000     +000000     00020000;",
      "IF00014000000 +000000 0002000;",
      "IF0001400000A     +000000     0002000;",
      "IF00014000000     +000000     00X2000;",
      "IF00014000000     +000000     0002020;",  // scan "2"
  };
  const struct {
    int command;
    const char* text;
  } checks[] = {
      {2, ";RX;"},  {4, ";FN0;"},      {8, ";MD2;"},  {13, memory_write_09}, {15, ";RT1;"},
      {19, ";RC;"}, {20, ";FN0;SP1;"}, {22, ";SC1;"}, {24, ";XT1;"},         {26, ";FN2;MC009;"},
  };
  for (const char* frame : unknown) {
    for (const auto& c : checks) {
      EXPECT_EQ(judge(check_for(c.command, c.text), frame).outcome, Outcome::answered)
          << c.command << " " << frame;
    }
    EXPECT_EQ(judge(check_for(9, ";UP;"), frame, std::string(at_start)).outcome, Outcome::answered)
        << frame;
  }
}

TEST(ConfirmationCheck, TextsInAnotherFormGetThePlainCheck) {
  const struct {
    int command;
    const char* text;
  } cases[] = {
      {5, ";FA123;"},
      {5, ";FA0001411151O;"},
      {5, ";FB00014111510;"},
      {5, ";FA00014111510;AT1;AT1;"},
      {7, ";FB000070500000;"},
      {8, ";MD12;"},
      {8, ";MD-3;"},
      {8, ";MD3;AT1;"},
      {13, ";FN0;MW0 3276700007050000-327680    ;FN2;MC032767;"},
      {13, ";FN0;MW0 0-10000705000030    ;FN2;MC00-1;"},
      {13, ";FN0;MW0 090000705000030    ;FN2;MC010;"},  // recalls another channel
      {13, ";FN0;MW0 0900007050000120    ;FN2;MC009;"},
      {26, ";FN2;MC0123;"},
      {26, ";FN2;MC00-1;"},
      {26, ";FN2;MC09;"},
      {15, ";RT0;"},
      {4, ";FN1;"},
      {20, ";SP1;"},
      {-1, ";FN0;"},
      {37, ";FN0;"},
  };
  for (const auto& c : cases) {
    const Check check = check_for(c.command, c.text);
    EXPECT_EQ(check.query, "IF;") << c.text;
    EXPECT_FALSE(check.before_wanted) << c.text;
    for (const char* frame : {at_start, vfo_b, memory_09}) {
      EXPECT_EQ(judge(check, frame).outcome, Outcome::answered) << c.text << " " << frame;
    }
  }
}

// What the caller does: frames from the reader, judged one by one until one
// is not skipped.
Verdict first_verdict(const Check& check, const std::vector<std::string>& pieces,
                      const std::optional<std::string>& before = std::nullopt) {
  FrameReader reader;
  for (const std::string& piece : pieces) {
    for (const std::string& frame : reader.take(piece)) {
      Verdict verdict = judge(check, frame, before);
      if (verdict.outcome != Outcome::waiting) return verdict;
    }
  }
  return {};
}

TEST(ConfirmationVerdict, FramesAsTheyArriveFromTheLine) {
  const Check fa = check_for(5, ";FA00014111510;");
  const std::string unsolicited = "IF00014111510     +000000     0002000;";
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
      {fa, {"IF00007050000     +000000     0002000;FA00007050000;"}, Outcome::differs},
      {fa, {unsolicited, "?;FA00014111510;"}, Outcome::refused},
      {fa, {unsolicited, unsolicited}, Outcome::waiting},
      // Line noise and an over-long frame before the answer.
      {fa,
       {"\r\n\x01garbage", std::string(200, '#') + ";FA;\r\nFA00014111510;"},
       Outcome::confirmed},
      {fa, {"FA000" + std::string(80, '1') + ";"}, Outcome::waiting},
      {fa, {"FA0001\n4111510;"}, Outcome::waiting},  // broken by a line end
      {check_for(14, ";FN2;"),
       {"\r\nIF00007050", "000     +000000     0903", "200;"},
       Outcome::confirmed},
      {check_for(14, ";FN2;"), {"IF;", "IF00014000000     +000000     0002000;"}, Outcome::differs},
      {check_for(3, ";TX;"), {"?;", "IF00014000000     +000000     0002000;"}, Outcome::refused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_verdict(c.check, c.pieces).outcome, c.outcome) << c.pieces[0];
  }
  EXPECT_EQ(first_verdict(check_for(9, ";UP;"), {"IF0001400", "0010     +000000     0002000;"},
                          std::string(at_start))
                .outcome,
            Outcome::confirmed);
}

}  // namespace
}  // namespace zorvik::commands
