#include "commands/memory_channel.h"

#include <gtest/gtest.h>

#include "commands/build_command.h"
#include "commands/fake_parameters.h"

namespace zorvik::commands {
namespace {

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
    run::RunState state;
    state.command() = static_cast<std::int16_t>(c.command);
    FakeParameters parameters(c.words);
    EXPECT_EQ(build_command(state, parameters), BuildResult::built);
    EXPECT_EQ(state.text, c.text) << c.words[0];
  }
}

TEST(MemoryCommands, TheWorkedMemoryWriteIsThirtyNineCharacters) {
  run::RunState state;
  state.command() = 13;
  FakeParameters parameters({"9", "14111.510", "1"});
  ASSERT_EQ(build_command(state, parameters), BuildResult::built);
  EXPECT_EQ(state.text.size(), 39u);
}

TEST(MemoryCommands, ParametersAreTakenInOrderChannelFrequencyMode) {
  run::RunState state;
  state.command() = 13;
  FakeParameters parameters({"9"});
  parameters.prompt_replies = {Reply::given, Reply::given};
  state.frequency = 7050.0f;  // what the "prompt" leaves
  state.mode = 2;
  ASSERT_EQ(build_command(state, parameters), BuildResult::built);
  EXPECT_EQ(parameters.asked, (std::vector<std::string>{"channel@3", "frequency@4", "mode@5"}));
  EXPECT_EQ(state.text, ";FN0;MW0 090000705000020    ;FN2;MC009;");
}

TEST(MemoryCommands, EndOfInputAtAnyPromptSendsNothing) {
  for (std::size_t given = 0; given < 3; ++given) {
    run::RunState state;
    state.command() = 13;
    state.frequency = 7050.0f;
    FakeParameters parameters;
    parameters.prompt_replies.assign(given, Reply::given);
    EXPECT_EQ(build_command(state, parameters), BuildResult::input_ended) << given;
    EXPECT_EQ(state.text, "");
  }
}

}  // namespace
}  // namespace zorvik::commands
