/*
 * Checks the command table together with the code that turns an entry into radio text. Most tests
 * go through text_for, which runs build_command with a fake source of command-line words, so the
 * text compared is the one that would be sent, not just the one stored. The TS-440 family is the
 * default, and other families are tested by rows that name them. The refusal tests check both the
 * BuildResult and that the text stays empty. The last test covers the lookup of a family by its
 * name or by the radio's identity answer.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "commands/build_command.h"
#include "commands/fake_parameters.h"

namespace zorvik::commands {
namespace {

// Builds one command and returns its text. A result other than BuildResult::built is recorded as a
// failure but does not stop the test, so the caller's own comparison still runs on whatever text
// was left.
std::string text_for(int number, std::vector<std::string> words = {},
                     Family family = Family::ts440) {
  CommandValues values;
  FakeParameters parameters(std::move(words));
  EXPECT_EQ(build_command(number, values, parameters, family), BuildResult::built)
      << "command " << number << " on " << facts(family).name;
  return values.text;
}

// Runs on the default TS-440 family. Numbers 5, 7, 8, 13 and 26 are left out because they take
// values, and 27 to 35 because they have no label.
TEST(CommandTable, EveryFixedCommandSendsItsText) {
  const struct {
    int number;
    const char* label;
    const char* text;
  } fixed[] = {
      {0, "EXIT", ";;"},
      {1, "VOICE RECALL", ";VR;"},
      {2, "RECEIVE", ";RX;"},
      {3, "TRANSMIT", ";TX;"},
      {4, "SELECT VFO A", ";FN0;"},
      {6, "SELECT VFO B", ";FN1;"},
      {9, "DIAL UP 10hz", ";UP;"},
      {10, "DIAL DOWN 10hz", ";DN;"},
      {11, "DIAL LOCK ON", ";LK1;"},
      {12, "DIAL LOCK OFF", ";LK0;"},
      {14, "SELECT MEMORY", ";FN2;"},
      {15, "RIT ON", ";RT1;"},
      {16, "RIT OFF", ";RT0;"},
      {17, "RIT UP 10hz", ";RU;"},
      {18, "RIT DOWN 10hz", ";RD;"},
      {19, "RIT CLEAR", ";RC;"},
      {20, "SPLIT ON", ";FN0;SP1;"},
      {21, "SPLIT OFF", ";FN0;SP0;"},
      {22, "SCAN ON", ";SC1;"},
      {23, "SCAN OFF", ";SC0;"},
      {24, "XIT ON", ";XT1;"},
      {25, "XIT OFF", ";XT0;"},
      {36, "TUNE ANTENNA", ";AT1;"},
  };
  for (const auto& c : fixed) {
    const Command& command = command_table[static_cast<std::size_t>(c.number)];
    EXPECT_EQ(command.label(), c.label) << "command " << c.number;
    EXPECT_EQ(command.builder, Builder::fixed) << "command " << c.number;
    // The text goes through build_command here, so a fixed command that asked for a word or
    // changed its text on the way would not pass unnoticed by the comparison.
    EXPECT_EQ(text_for(c.number), c.text) << "command " << c.number;
  }
}

// The text ";;" must not become an empty string: FamilyText::available() reads an empty text as a
// command the family lacks, and the build would then be refused.
TEST(CommandTable, ReservedNumbersHaveNoLabelAndSendAnEmptyCommand) {
  for (int number = 27; number <= 35; ++number) {
    EXPECT_EQ(command_table[static_cast<std::size_t>(number)].label(), "") << number;
    EXPECT_EQ(text_for(number), ";;") << number;
  }
}

// What a command asks for, in order, is what the run counts as the words it
// uses: a word after them is warned about as unused, and one among them is
// never.
TEST(CommandTable, EachCommandAsksForTheWordsItUsesInOrder) {
  // Each entry is the value's name and the position of its word. Positions start at 3 and rise by
  // one per value, so command 13 asks for its channel at 3, its frequency at 4 and its mode at 5.
  const std::map<int, std::vector<std::string>> asked = {
      {5, {"frequency@3"}}, {7, {"frequency@3"}},
      {8, {"mode@3"}},      {13, {"channel@3", "frequency@4", "mode@5"}},
      {26, {"channel@3"}},
  };
  for (int number = lowest_command; number <= highest_command; ++number) {
    CommandValues values;
    // Three words are enough for command 13, the longest. The commands with one value take the
    // "9", as a frequency, mode or channel, and must leave the other two alone.
    FakeParameters parameters({"9", "7050", "1"});
    EXPECT_EQ(build_command(number, values, parameters, Family::ts440), BuildResult::built)
        << number;
    const auto expected = asked.find(number);
    // A number missing from the map must ask for nothing at all.
    EXPECT_EQ(parameters.asked,
              expected == asked.end() ? std::vector<std::string>{} : expected->second)
        << number;
    const Builder builder = command_table[static_cast<std::size_t>(number)].builder;
    // words_used keeps its own count, apart from the builders. A builder that starts asking for
    // another value needs that function changed too, or this line fails.
    EXPECT_EQ(static_cast<std::size_t>(words_used(builder)), parameters.asked.size()) << number;
  }
}

// The word is passed on even outside the usual modes: "-4" keeps its sign, "123" keeps three
// digits, and "x", which is no number, becomes 0.
TEST(ModeSetting, SendsTheModeFromTheCommandLineUnchecked) {
  const struct {
    const char* word;
    const char* text;
  } cases[] = {{"3", ";MD3;"},   {"2", ";MD2;"}, {"9", ";MD9;"},
               {"-4", ";MD-4;"}, {"x", ";MD0;"}, {"123", ";MD123;"}};
  for (const auto& c : cases) EXPECT_EQ(text_for(8, {c.word}), c.text) << c.word;
}

// With no words the builder has to prompt, and the prompt meets the end of input. The question is
// still recorded, and no partial text is left behind.
TEST(ModeSetting, AsksWhenTheCommandLineHasNoMode) {
  CommandValues values;
  FakeParameters parameters;
  EXPECT_EQ(build_command(8, values, parameters), BuildResult::input_ended);
  EXPECT_EQ(parameters.asked, std::vector<std::string>{"mode@3"});
  EXPECT_EQ(values.text, "");
}

// Each family's text for each command, as the Hamlib driver line (at
// commit 8319dc5d5) or capture beside it sends it.
TEST(CommandTable, EachFamilySendsTheTextItsSourcesGive) {
  using W = std::vector<std::string>;
  // The `source` field is not compared, only printed when a row fails. Frequencies are in kHz and
  // go out as eleven digits of Hz, so "14074" becomes 00014074000. Mode 12 goes out as C on the
  // TS-890 but stays 12 on the TS-2000, which has no letters.
  const struct {
    Family family;
    int number;
    W words;
    const char* text;
    const char* source;
  } cases[] = {
      {Family::ts450, 1, {}, ";VR;", "kenwood.c:6117"},
      {Family::ts450, 4, {}, ";FR0;", "kenwood.c:1405"},
      {Family::ts590, 6, {}, ";FR1;", "kenwood.c:1405"},
      {Family::ts990, 4, {}, ";CB0;", "kenwood.c:1527"},
      {Family::ts990, 6, {}, ";CB1;", "kenwood.c:1527"},
      {Family::ts2000, 5, {"14074"}, ";FA00014074000;", "kenwood.c:2015"},
      {Family::ts890, 7, {"-7050"}, ";FB00007050000;AC111;", "kenwood.c:2015, 5739"},
      {Family::ts2000, 2, {}, ";RX;", "kenwood.c:5164"},
      {Family::ts2000, 3, {}, ";TX;", "#2093"},
      {Family::ts570, 8, {"3"}, ";MD3;", "ts570.c:203"},
      {Family::ts590, 8, {"9"}, ";MD9;", "ts590.c:249-252"},
      {Family::ts890, 8, {"12"}, ";MDC;", "kenwood.c:2552-2559"},
      {Family::ts2000, 8, {"12"}, ";MD12;", "no letters: as given"},
      {Family::ts990, 8, {"2"}, ";OM02;", "kenwood.c:2614"},
      {Family::ts990, 8, {"13"}, ";OM0D;", "kenwood.c:2614, ts990s.c:104"},
      {Family::ts480, 9, {}, ";UP;", "kenwood.c:5727"},
      {Family::ts890, 10, {}, ";DN;", "kenwood.c:5730"},
      {Family::ts570, 11, {}, ";LK1;", "kenwood.c:4433"},
      {Family::ts2000, 11, {}, ";LK11;", "ts2000.c:340-341"},
      {Family::ts480, 12, {}, ";LK00;", "ts480.c:260-261"},
      {Family::ts590, 11, {}, ";LK10;", "ts590.c:476"},
      {Family::ts590, 12, {}, ";LK00;", "ts590.c:476"},
      {Family::ts450,
       13,
       {"9", "14111.510", "1"},
       ";MW0 0900014111510"
       "10000 ;MW1 090000000000000000 ;FR2;MC 09;",
       "kenwood.c:6073-6102"},
      {Family::ts570,
       13,
       {"45", "7050", "3"},
       ";MW0 4500007050000"
       "30000 ;MW1 450000000000000000 ;FR2;MC 45;",
       "ts570.c:726"},
      {Family::ts2000,
       13,
       {"9", "14111.510", "2"},
       ";MW000900014111510"
       "200000000000000000000000;FR2;MC 09;",
       "ts2000.c:1631"},
      {Family::ts2000, 14, {}, ";FR2;", "kenwood.c:1405"},
      {Family::ts2000, 15, {}, ";RT1;", "kenwood.c:4441"},
      {Family::ts890, 16, {}, ";RT0;", "kenwood.c:4441"},
      {Family::ts450, 17, {}, ";RU;", "kenwood.c:2314"},
      {Family::ts2000, 18, {}, ";RD;", "ts2000.txt:162"},
      {Family::ts480, 17, {}, ";RU00010;", "ts480.c:823"},
      {Family::ts590, 18, {}, ";RD00010;", "ts590.c:1144"},
      {Family::ts990, 17, {}, ";RU00010;", "kenwood.c:2349"},
      {Family::ts590, 19, {}, ";RC;", "ts590.c:1122"},
      {Family::ts480, 20, {}, ";FR0;FT1;", "kenwood.c:1615-1628"},
      {Family::ts890, 21, {}, ";FR0;FT0;", "kenwood.c:1615-1640"},
      {Family::ts990, 20, {}, ";CB0;TB1;", "kenwood.c:1573-1582"},
      {Family::ts990, 21, {}, ";TB0;", "kenwood.c:1582"},
      {Family::ts2000, 22, {}, ";SC1;", "kenwood.c:2382"},
      {Family::ts990, 22, {}, ";SC01;", "kenwood.c:2377"},
      {Family::ts990, 23, {}, ";SC00;", "kenwood.c:2377"},
      {Family::ts590, 24, {}, ";XT1;", "kenwood.c:4445"},
      {Family::ts450, 26, {"7"}, ";FR2;MC 07;", "kenwood.c:5794"},
      {Family::ts990, 26, {"45"}, ";MN0045;", "kenwood.c:5785"},
      {Family::ts590, 36, {}, ";AC111;", "kenwood.c:5739"},
      {Family::ts990, 36, {}, ";AC111;", "ts990s.c:44"},
      {Family::ts890, 0, {}, ";;", ""},
      {Family::ts480, 30, {}, ";;", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_for(c.number, c.words, c.family), c.text)
        << facts(c.family).name << " command " << c.number << " (" << c.source << ")";
  }
}

// What a family lacks is refused before any value is asked for, and only
// where the sources show no radio of the family with it; the TS-440 family
// lacks nothing.
TEST(CommandTable, ACommandTheFamilyLacksIsRefusedBeforeAnythingIsAsked) {
  // The lists are exact: a number that is not listed must be available. Adding a command to a
  // family, or taking one away, means changing its list here as well.
  const struct {
    Family family;
    std::vector<int> lacking;
  } cases[] = {
      {Family::ts440, {}},
      {Family::ts450, {36}},
      {Family::ts570, {1, 36}},
      {Family::ts2000, {1}},
      {Family::ts480, {1, 13, 14, 26}},
      {Family::ts590, {1, 13}},
      {Family::ts890, {1, 11, 12, 13, 14, 26}},
      {Family::ts990, {1, 9, 10, 11, 12, 13, 14, 15, 16, 19, 24, 25}},
  };
  for (const auto& c : cases) {
    for (int number = lowest_command; number <= highest_command; ++number) {
      const bool lacks = std::find(c.lacking.begin(), c.lacking.end(), number) != c.lacking.end();
      // on() returns by value. Binding the result to a const reference keeps that temporary alive
      // to the end of the loop body.
      const FamilyText& entry = command_table[static_cast<std::size_t>(number)].on(c.family);
      EXPECT_EQ(entry.available(), !lacks) << facts(c.family).name << " " << number;
      // A source is required for a lacking command too, since the claim that no radio of the
      // family has it also needs backing.
      EXPECT_FALSE(command_source(number, c.family).empty())
          << facts(c.family).name << " " << number;
      // front() and back() are undefined on an empty view, so the text is looked at only when the
      // command is available. For a builder this is the pattern, which must also begin and end
      // with ";".
      if (entry.available()) {
        EXPECT_EQ(entry.text.front(), ';') << facts(c.family).name << " " << number;
        EXPECT_EQ(entry.text.back(), ';') << facts(c.family).name << " " << number;
        continue;
      }
      CommandValues values;
      // Words are supplied although none should be read: a builder that asked before refusing
      // would leave its question in `asked`.
      FakeParameters parameters({"9", "7050", "1"});
      EXPECT_EQ(build_command(number, values, parameters, c.family), BuildResult::not_on_radio);
      EXPECT_TRUE(parameters.asked.empty()) << facts(c.family).name << " " << number;
      EXPECT_EQ(values.text, "");
    }
  }
  EXPECT_EQ(not_on_radio_line(14, Family::ts480, false),
            "the TS-480 family (TS-480) has no SELECT MEMORY command; nothing sent to the radio");
}

// The minus sign is a request for the tuner, not part of the frequency: "-7050" is sent as 7050
// kHz, followed by the family's tuner text, AT1; on the TS-440 and AC111; on the TS-2000.
TEST(CommandTable, ANegativeFrequencyWantsTheFamilysTuner) {
  EXPECT_EQ(text_for(5, {"-7050"}), ";FA00007050000;AT1;");
  EXPECT_EQ(text_for(13, {"9", "-7050", "1"}, Family::ts2000),
            ";MW000900007050000"
            "100000000000000000000000;FR2;MC 09;AC111;");
  // Neither family has command 36, so the whole command is refused, not sent without the tuner
  // part. The tuner flag stays set, which tells this refusal from one where the command itself is
  // missing.
  for (const Family family : {Family::ts450, Family::ts570}) {
    CommandValues values;
    FakeParameters parameters({"-7050"});
    EXPECT_EQ(build_command(5, values, parameters, family), BuildResult::not_on_radio);
    EXPECT_EQ(values.text, "");
    EXPECT_TRUE(values.tuner);
  }
  EXPECT_EQ(not_on_radio_line(5, Family::ts450, true),
            "the TS-450 family (TS-450S, TS-690S, TS-850S, TS-950S, TS-950SDX) has no tuner "
            "command (TUNE ANTENNA), which a negative frequency asks for; nothing sent to the "
            "radio");
}

TEST(CommandTable, LaterFamiliesWriteChannelsInTwoDigits) {
  EXPECT_EQ(text_for(26, {"123"}), ";FN2;MC0123;");  // the TS-440's, as given
  // These are the nearest values outside 0 to 99, one on each side.
  for (const char* word : {"100", "-1"}) {
    CommandValues values;
    FakeParameters parameters({word});
    EXPECT_EQ(build_command(26, values, parameters, Family::ts590),
              BuildResult::channel_out_of_range)
        << word;
    EXPECT_EQ(values.text, "");
  }
}

TEST(RadioFamilies, NamesAndIdentities) {
  // Going from each name and identity back to its own family also shows that no two families claim
  // the same one.
  for (const FamilyFacts& f : families) {
    EXPECT_EQ(family_named(f.name), f.family);
    for (const std::string_view id : f.ids) {
      // An empty id is skipped, because it would only build "ID;", which identifies nothing.
      if (id.empty()) continue;
      // The identity is accepted with or without a space after "ID".
      EXPECT_EQ(family_for_identity("ID" + std::string(id) + ";"), f.family) << id;
      EXPECT_EQ(family_for_identity("ID " + std::string(id) + ";"), f.family) << id;
    }
  }
  EXPECT_FALSE(family_named("auto"));
  EXPECT_FALSE(family_named("ts-590"));
  EXPECT_FALSE(family_for_identity("ID007;"));  // the TS-790: no family here
  // The answer must match as a whole: a missing ";" or one digit too many gives no family.
  EXPECT_FALSE(family_for_identity("ID019"));
  EXPECT_FALSE(family_for_identity("ID0190;"));
  EXPECT_FALSE(family_for_identity("?;"));
  EXPECT_EQ(shared_identity("ID017;"), "the TS-570D and the Elecraft K2, K3 and KX3 answer 017");
  EXPECT_EQ(shared_identity("ID019;"), "");
}

}  // namespace
}  // namespace zorvik::commands
