#include "commands/frequency_field.h"

#include <gtest/gtest.h>

#include "commands/build_command.h"
#include "commands/fake_parameters.h"

namespace zorvik::commands {
namespace {

struct Built {
  BuildResult result;
  std::string text;
};

// The first word stands at position 3, where the frequency is asked for. Result and text are
// copied out because the values live only for this call.
Built build(int number, std::vector<std::string> words) {
  CommandValues values;
  FakeParameters parameters(std::move(words));
  const BuildResult result = build_command(number, values, parameters);
  return {result, values.text};
}

TEST(FrequencyCommand, WorkedResults) {
  const struct {
    int command;
    const char* khz;
    const char* text;
  } cases[] = {
      {5, "14111.510", ";FA00014111510;"},
      {5, "7050", ";FA00007050000;"},
      {5, "-7050", ";FA00007050000;AT1;"},
      {5, "3.5", ";FA00000003500;"},
      {5, "21123.455", ";FA00021123456;"},  // single precision: steps of 2 Hz up there
      {5, "144390", ";FA00144390000;"},
      {7, "14111.510", ";FB00014111510;"},
      {7, "-7050", ";FB00007050000;AT1;"},
      {5, "7050.0005", ";FA00007050001;"},  // 7050000.5 Hz: halves round away from zero
      {5, "29999.999", ";FA00029999998;"},
      {5, "-0", ";FA00000000000;"},  // minus zero is not negative: no tuner
      {5, "1000", ";FA00001000000;"},
      {5, "99999999.999", ";FA99999997952;"},  // largest entries still fit eleven digits
  };
  for (const auto& c : cases) {
    const Built b = build(c.command, {c.khz});
    EXPECT_EQ(b.result, BuildResult::built) << c.khz;
    EXPECT_EQ(b.text, c.text) << c.khz;
  }
  // A word in which no number starts is no frequency: nothing to send.
  for (const char* word : {"abc", "", "-", "."}) {
    const Built b = build(5, {word});
    EXPECT_EQ(b.result, BuildResult::frequency_unreadable) << word;
    EXPECT_EQ(b.text, "") << word;
  }
}

TEST(FrequencyCommand, TheFieldIsAlwaysElevenDigits) {
  // Zeros are chosen after rounding to whole hertz, and small values are
  // zero-filled rather than padded with blanks.
  const struct {
    const char* khz;
    const char* text;
  } cases[] = {
      {"0.5", ";FA00000000500;"},      {"0", ";FA00000000000;"},
      {"0.0004", ";FA00000000000;"},   {"0.0005", ";FA00000000001;"},
      {"999.9995", ";FA00001000000;"}, {"99.9999", ";FA00000100000;"},
      {"0.001", ";FA00000000001;"},    {"9.9999", ";FA00000010000;"},
  };
  // 999.9995 kHz is stored as 999999.5 Hz and rounds to seven digits. Counting digits before
  // rounding would add five zeros, not four, and give a field of twelve.
  for (const auto& c : cases) EXPECT_EQ(build(5, {c.khz}).text, c.text) << c.khz;
}

TEST(FrequencyCommand, RefusesWhatDoesNotFitOrIsNotFinite) {
  // 200000000 kHz needs twelve digits. 1D38 fits a float as kHz, but the product with 1000
  // overflows to infinity.
  for (const char* khz : {"200000000", "1e9", "-1e9", "1e39", "-1e39", "1D38"}) {
    const Built b = build(5, {khz});
    EXPECT_EQ(b.result, BuildResult::frequency_out_of_range) << khz;
    EXPECT_EQ(b.text, "") << khz;
  }
}

TEST(FrequencyCommand, PromptOutcomesArePassedOn) {
  for (Reply reply : {Reply::ended, Reply::unreadable}) {
    CommandValues values;
    // With no words, the fake answers from its scripted replies.
    FakeParameters parameters;
    parameters.prompt_replies = {reply};
    const BuildResult result = build_command(5, values, parameters);
    EXPECT_EQ(result,
              reply == Reply::ended ? BuildResult::input_ended : BuildResult::frequency_unreadable);
    EXPECT_EQ(values.text, "");
    EXPECT_FALSE(values.tuner);
  }
}

TEST(MakeHzField, StoresHertzInSinglePrecisionAndChoosesThePad) {
  CommandValues values;
  values.frequency = 21123.455f;
  ASSERT_TRUE(make_hz_field(values));
  EXPECT_EQ(values.hz, 21123456.0f);
  EXPECT_EQ(values.frequency, 21123.455f);  // the kHz as entered stay
  EXPECT_EQ(values.pad, "000");
  EXPECT_EQ(hz_field(values), "00021123456");

  // The same values are used again, so the pad of the first call must be replaced, not extended.
  values.frequency = 1000.0f;  // exactly 1,000,000 Hz: seven digits
  ASSERT_TRUE(make_hz_field(values));
  EXPECT_EQ(values.hz, 1000000.0f);
  EXPECT_EQ(values.pad, "0000");
}

}  // namespace
}  // namespace zorvik::commands
