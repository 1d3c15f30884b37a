/*
 * Checks parse_options through tables of word lists, each parsed into a fresh Options so that no
 * case sees another's settings, and compares the returned problem text exactly. One table covers
 * the link and the state switch, one the settings that change how the radio answers, and one the
 * refused delays. A last test searches the usage text for each option's spelling.
 */
#include "radio/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::radio {
namespace {

TEST(RadioOptions, ReadsTheLinkAndTheStateSwitch) {
  // Covers both spellings of --link and both ways its value can be missing: no word after it, and
  // nothing after the '='.
  const struct {
    std::vector<std::string_view> words;
    std::string problem;
    std::string link;
    bool print_state;
  } cases[] = {
      {{}, "", "", false},
      {{"--state"}, "", "", true},
      {{"--link", "/tmp/radio"}, "", "/tmp/radio", false},
      {{"--link=/tmp/radio", "--state"}, "", "/tmp/radio", true},
      {{"--link"}, "--link needs a path", "", false},
      {{"--link="}, "--link needs a path", "", false},
      {{"--lnk", "x"}, "unknown word: --lnk", "", false},
  };
  for (const auto& c : cases) {
    Options options;
    const std::string problem = parse_options(c.words, options);
    // front() on an empty vector is undefined, so the case without words needs a label of its own.
    const std::string shown = c.words.empty() ? "(none)" : std::string(c.words.front());
    EXPECT_EQ(problem, c.problem) << shown;
    // On a problem only the message is compared, since the table's other columns describe a
    // successful parse.
    if (!c.problem.empty()) continue;
    EXPECT_EQ(options.link, c.link) << shown;
    EXPECT_EQ(options.print_state, c.print_state) << shown;
  }
}

TEST(RadioOptions, ReadsHowTheRadioBehavesForClientsUnderTest) {
  const struct {
    std::vector<std::string_view> words;
    std::string problem;
    bool off;
    int answer_delay_ms;
    bool auto_info;
  } cases[] = {
      {{}, "", false, 0, false},
      {{"--off"}, "", true, 0, false},
      {{"--auto-info"}, "", false, 0, true},
      {{"--answer-delay", "250"}, "", false, 250, false},
      {{"--answer-delay=0"}, "", false, 0, false},
      {{"--answer-delay", "10000", "--off", "--auto-info"}, "", true, 10000, true},
      {{"--answer-delay", "00010"}, "", false, 10, false},
  };
  for (const auto& c : cases) {
    Options options;
    const std::string shown = c.words.empty() ? "(none)" : std::string(c.words.front());
    EXPECT_EQ(parse_options(c.words, options), c.problem) << shown;
    EXPECT_EQ(options.off, c.off) << shown;
    EXPECT_EQ(options.answer_delay_ms, c.answer_delay_ms) << shown;
    EXPECT_EQ(options.auto_info, c.auto_info) << shown;
  }
}

TEST(RadioOptions, RefusesAnAnswerDelayThatIsNotWholeMillisecondsUpToTenSeconds) {
  const std::string problem = "--answer-delay needs whole milliseconds, 0 to 10000";
  // Each check in the delay parser is reached: no text, six characters ("100000"), a character
  // that is no digit ("-1", "1.5", "2s", "+5"), and five digits just over the limit ("10001").
  const std::vector<std::vector<std::string_view>> cases = {
      {"--answer-delay"},           {"--answer-delay", ""},   {"--answer-delay="},
      {"--answer-delay", "10001"},  {"--answer-delay", "-1"}, {"--answer-delay", "1.5"},
      {"--answer-delay", "100000"}, {"--answer-delay", "2s"}, {"--answer-delay=+5"},
  };
  for (const auto& words : cases) {
    Options options;
    EXPECT_EQ(parse_options(words, options), problem) << words.back();
    // Still the default, as a refused delay is never stored.
    EXPECT_EQ(options.answer_delay_ms, 0) << words.back();
  }
}

TEST(RadioOptions, UsageNamesEveryOption) {
  // "SIGHUP" is no option but one of the signals that end the run, which the usage must name too.
  for (const char* option :
       {"--link PATH", "--state", "--off", "--answer-delay MS", "--auto-info", "SIGHUP"}) {
    EXPECT_NE(usage().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zorvik::radio
