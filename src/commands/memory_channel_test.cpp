/*
 * Runs commands 26 and 13 through build_command with a FakeParameters standing in for the command
 * line and the prompts, and compares the outcome with exact radio text. The cases cover finished
 * texts, refused numbers, the order in which parameters are taken and input that ends early.
 * Wherever a build fails, the text must stay empty, since that is what keeps half a command from
 * being sent.
 */
#include "commands/memory_channel.h"

#include <gtest/gtest.h>

#include "commands/build_command.h"
#include "commands/fake_parameters.h"

namespace zorvik::commands {
namespace {

// The expected texts have the TS-440 form, which puts no 0 to 99 limit on the channel, so 123 and
// 32767 build. A value below 10 gets the extra "0" even when negative, hence "00-1".
TEST(MemoryCommands, TextsFromTheCommandLine) {
  const struct {
    int command;
    std::vector<std::string> words;
    const char* text;
  } cases[] = {
      {26, {"9"}, ";FN2;MC009;"},
      {26, {"45"}, ";FN2;MC045;"},
      {26, {"12"}, ";FN2;MC012;"},
      {26, {"0"}, ";FN2;MC000;"},
      {26, {"123"}, ";FN2;MC0123;"},  // several digits are written unchanged
      {26, {"-1"}, ";FN2;MC00-1;"},
      {13, {"9", "14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;"},
      {13, {"9", "-14111.510", "1"}, ";FN0;MW0 090001411151010    ;FN2;MC009;AT1;"},
      {13, {"45", "7050", "3"}, ";FN0;MW0 450000705000030    ;FN2;MC045;"},
      {13,
       {"32767", "7050", "-32768"},
       ";FN0;MW0 3276700007050000-327680    ;FN2;MC032767;"},  // long texts are not cut
  };
  for (const auto& c : cases) {
    CommandValues values;
    FakeParameters parameters(c.words);
    EXPECT_EQ(build_command(c.command, values, parameters), BuildResult::built);
    EXPECT_EQ(values.text, c.text) << c.words[0];
  }
}

// A channel or mode no 16-bit field holds is refused, as the command line
// refuses it, never wrapped into another channel: nothing is built.
TEST(MemoryCommands, ANumberBeyondSixteenBitsBuildsNothing) {
  // Cut to sixteen bits, 65545 would become channel 9 and 65537 mode 1, both plausible values, so
  // a wrapped number would go unnoticed without these cases.
  const struct {
    int command;
    std::vector<std::string> words;
  } cases[] = {
      {26, {"70000"}},
      {26, {"32768"}},
      {26, {"-32769"}},
      {13, {"65545", "7050", "1"}},
      {13, {"9", "7050", "65537"}},
  };
  for (const auto& c : cases) {
    CommandValues values;
    FakeParameters parameters(c.words);
    EXPECT_EQ(build_command(c.command, values, parameters), BuildResult::value_refused)
        << c.words[0];
    EXPECT_EQ(values.text, "") << c.words[0];
  }
}

// The count is 5 for ";FN0;", 4 for "MW0 ", 2 for the channel, 11 for the frequency, 1 for the
// mode, 6 for "0", four blanks and ";", then 10 for "FN2;MC009;".
TEST(MemoryCommands, TheWorkedMemoryWriteIsThirtyNineCharacters) {
  CommandValues values;
  FakeParameters parameters({"9", "14111.510", "1"});
  ASSERT_EQ(build_command(13, values, parameters), BuildResult::built);
  EXPECT_EQ(values.text.size(), 39u);
}

TEST(MemoryCommands, ParametersAreTakenInOrderChannelFrequencyMode) {
  CommandValues values;
  FakeParameters parameters({"9"});
  // One word covers only the channel, so these two replies answer for frequency and mode.
  parameters.prompt_replies = {Reply::given, Reply::given};
  values.frequency = 7050.0f;  // what the "prompt" leaves
  values.mode = 2;
  ASSERT_EQ(build_command(13, values, parameters), BuildResult::built);
  EXPECT_EQ(parameters.asked, (std::vector<std::string>{"channel@3", "frequency@4", "mode@5"}));
  EXPECT_EQ(values.text, ";FN0;MW0 090000705000020    ;FN2;MC009;");
}

TEST(MemoryCommands, EndOfInputAtAnyPromptSendsNothing) {
  // 0, 1 and 2 answered prompts end the input at the channel, the frequency and the mode in turn.
  // The text is filled only after all three are taken, so it is empty each time.
  for (std::size_t given = 0; given < 3; ++given) {
    CommandValues values;
    values.frequency = 7050.0f;
    FakeParameters parameters;
    parameters.prompt_replies.assign(given, Reply::given);
    EXPECT_EQ(build_command(13, values, parameters), BuildResult::input_ended) << given;
    EXPECT_EQ(values.text, "");
  }
}

}  // namespace
}  // namespace zorvik::commands
