/*
 * Checks the command table by building commands by number and comparing labels, builders and
 * finished texts with literal copies. The fixed, reserved and built tests together cover the
 * numbers 0 to 36. text_for() runs a command through build_command() with fresh values, so no
 * state passes between cases. The last two tests use command 8 to show how a mode given as a word,
 * or missing, reaches the builder.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include "commands/build_command.h"
#include "commands/fake_parameters.h"

namespace zorvik::commands {
namespace {

// Builds the command from fresh values, with the words standing in for the command line. A failed
// build is reported by EXPECT_EQ, which does not stop the test, so the text is returned even then.
std::string text_for(int number, std::vector<std::string> words = {}) {
  CommandValues values;
  FakeParameters parameters(std::move(words));
  EXPECT_EQ(build_command(number, values, parameters), BuildResult::built) << "command " << number;
  return values.text;
}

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
    EXPECT_EQ(command.label, c.label) << "command " << c.number;
    EXPECT_EQ(command.builder, Builder::fixed) << "command " << c.number;
    EXPECT_EQ(text_for(c.number), c.text) << "command " << c.number;
  }
}

// The numbers without a label must still build: a reserved number yields the two semicolons and
// not an error.
TEST(CommandTable, ReservedNumbersHaveNoLabelAndSendAnEmptyCommand) {
  for (int number = 27; number <= 35; ++number) {
    EXPECT_EQ(command_table[static_cast<std::size_t>(number)].label, "") << number;
    EXPECT_EQ(text_for(number), ";;") << number;
  }
}

TEST(CommandTable, BuiltCommandsHaveTheirLabelsAndBuilders) {
  EXPECT_EQ(command_table[5].label, "SET VFO A FREQUENCY");
  EXPECT_EQ(command_table[5].builder, Builder::vfo_a_frequency);
  EXPECT_EQ(command_table[7].label, "SET VFO B FREQUENCY");
  EXPECT_EQ(command_table[7].builder, Builder::vfo_b_frequency);
  EXPECT_EQ(command_table[8].label, "MODE SETTING");
  EXPECT_EQ(command_table[8].builder, Builder::mode_setting);
  EXPECT_EQ(command_table[13].label, "WRITE MEMORY CHANNEL");
  EXPECT_EQ(command_table[13].builder, Builder::memory_write);
  EXPECT_EQ(command_table[26].label, "SELECT MEMORY CHANNEL");
  EXPECT_EQ(command_table[26].builder, Builder::memory_select);
}

// The word goes into the text without a range check: -4 keeps its sign, 123 keeps its three
// digits, and a word that is no number, such as x, comes out as 0.
TEST(ModeSetting, SendsTheModeFromTheCommandLineUnchecked) {
  const struct {
    const char* word;
    const char* text;
  } cases[] = {{"3", ";MD3;"},   {"2", ";MD2;"}, {"9", ";MD9;"},
               {"-4", ";MD-4;"}, {"x", ";MD0;"}, {"123", ";MD123;"}};
  for (const auto& c : cases) EXPECT_EQ(text_for(8, {c.word}), c.text) << c.word;
}

// With no words the builder has to prompt for the mode, and the fake has no reply to give. The
// build then ends as input_ended and the text stays empty, so there is no half-made command to
// send.
TEST(ModeSetting, AsksWhenTheCommandLineHasNoMode) {
  CommandValues values;
  FakeParameters parameters;
  EXPECT_EQ(build_command(8, values, parameters), BuildResult::input_ended);
  EXPECT_EQ(parameters.asked, std::vector<std::string>{"mode@3"});
  EXPECT_EQ(values.text, "");
}

}  // namespace
}  // namespace zorvik::commands
