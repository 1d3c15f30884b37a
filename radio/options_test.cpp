/*
 * Runs parse_options over tables of command lines and compares the message it returns and the
 * fields it fills with the ones expected. Every row starts from a fresh Options, so a field the
 * row's words don't mention must still hold its default, and no row depends on another. Most
 * tables give options both as two words and as one word with "=", since both spellings must read
 * alike. The last test searches the text of usage() instead, to keep the help in step with the
 * options.
 */
#include "radio/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::radio {
namespace {

// A missing path and an empty one after "=" give the same message, so "--link=" can't pass for "no
// link wanted". An unknown word is named alone: "--lnk x" reports "--lnk" and not the "x" behind
// it.
TEST(RadioOptions, ReadsTheLinkAndTheStateSwitch) {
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
    // The label for a failed row is its first word. front() on an empty vector is undefined, hence
    // the separate "(none)" for the row without words.
    const std::string shown = c.words.empty() ? "(none)" : std::string(c.words.front());
    EXPECT_EQ(problem, c.problem) << shown;
    // After a problem the fields are not compared, so the link and print_state columns of such
    // rows are only fillers.
    if (!c.problem.empty()) continue;
    EXPECT_EQ(options.link, c.link) << shown;
    EXPECT_EQ(options.print_state, c.print_state) << shown;
  }
}

// Every row here parses without a problem, so the fields are compared each time. 10000 is the
// longest delay accepted, and "00010" must read as decimal 10: taken as octal it would give 8.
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

// The rows cover a missing value, an empty one, a sign, a fraction, a unit and numbers past
// longest_answer_delay_ms, 10001 being the first too large. Even "+5" is refused, so only bare
// digits pass.
TEST(RadioOptions, RefusesAnAnswerDelayThatIsNotWholeMillisecondsUpToTenSeconds) {
  const std::string problem = "--answer-delay needs whole milliseconds, 0 to 10000";
  const std::vector<std::vector<std::string_view>> cases = {
      {"--answer-delay"},           {"--answer-delay", ""},   {"--answer-delay="},
      {"--answer-delay", "10001"},  {"--answer-delay", "-1"}, {"--answer-delay", "1.5"},
      {"--answer-delay", "100000"}, {"--answer-delay", "2s"}, {"--answer-delay=+5"},
  };
  for (const auto& words : cases) {
    Options options;
    // words.back() needs at least one word, which each row has; it shows the offending value, or
    // the option itself when the value is missing.
    EXPECT_EQ(parse_options(words, options), problem) << words.back();
    // A refused delay must leave the field at its default 0, not at a clamped or half-read number
    // such as 2 from "2s".
    EXPECT_EQ(options.answer_delay_ms, 0) << words.back();
  }
}

TEST(RadioOptions, ReadsTheModelAndHowItAnswers) {
  const struct {
    std::vector<std::string_view> words;
    std::string problem;
    std::string model;
    // Holds the answer as it is sent, semicolon included: "E" and "E;" both give "E;", while
    // "none" gives an empty string. "E;;" is refused, so one semicolon at most may follow the
    // letter.
    std::string refusal;
    // Holds the whole answer rather than the digits given: "017" becomes "ID017;", its leading
    // zero kept. Fewer than three digits, or a letter among them, is a problem.
    std::string id;
    int busy;
    // 0 stands for "never" when the option is absent, yet a given value must be at least 10, so 5
    // is refused.
    int push_every_ms;
    bool deaf;
  } cases[] = {
      {{}, "", "ts440", "?;", "", 0, 0, false},
      {{"--model", "ts890"}, "", "ts890", "?;", "", 0, 0, false},
      {{"--model=ts2000", "--deaf"}, "", "ts2000", "?;", "", 0, 0, true},
      {{"--refusal", "E"}, "", "ts440", "E;", "", 0, 0, false},
      {{"--refusal=none"}, "", "ts440", "", "", 0, 0, false},
      {{"--id", "017", "--model", "ts570"}, "", "ts570", "?;", "ID017;", 0, 0, false},
      {{"--busy", "3", "--push-every", "100"}, "", "ts440", "?;", "", 3, 100, false},
      {{"--model", "ts999"},
       "--model needs one of: ts440, ts450, ts570, ts2000, ts480, ts590, ts890, ts990",
       "ts440",
       "?;",
       "",
       0,
       0,
       false},
      {{"--model", "TS890"},
       "--model needs one of: ts440, ts450, ts570, ts2000, ts480, ts590, ts890, ts990",
       "ts440",
       "?;",
       "",
       0,
       0,
       false},
      {{"--refusal", "E;"}, "", "ts440", "E;", "", 0, 0, false},
      {{"--refusal=N;"}, "", "ts440", "N;", "", 0, 0, false},
      {{"--refusal", "?"}, "", "ts440", "?;", "", 0, 0, false},
      {{"--refusal", "X;"},
       "--refusal needs ?;, E;, O;, N; (or ?, E, O, N) or none",
       "ts440",
       "?;",
       "",
       0,
       0,
       false},
      {{"--refusal", "E;;"},
       "--refusal needs ?;, E;, O;, N; (or ?, E, O, N) or none",
       "ts440",
       "?;",
       "",
       0,
       0,
       false},
      {{"--id", "17"}, "--id needs three digits", "ts440", "?;", "", 0, 0, false},
      {{"--id", "01a"}, "--id needs three digits", "ts440", "?;", "", 0, 0, false},
      {{"--busy", "101"},
       "--busy needs a count of commands, 0 to 100",
       "ts440",
       "?;",
       "",
       0,
       0,
       false},
      {{"--push-every", "5"},
       "--push-every needs whole milliseconds, 10 to 10000",
       "ts440",
       "?;",
       "",
       0,
       0,
       false},
  };
  for (const auto& c : cases) {
    Options options;
    const std::string shown = c.words.empty() ? "(none)" : std::string(c.words.front());
    EXPECT_EQ(parse_options(c.words, options), c.problem) << shown;
    // Rows with a problem repeat the defaults in their other columns, but nothing compares them;
    // only the message counts there.
    if (!c.problem.empty()) continue;
    EXPECT_EQ(options.model, c.model) << shown;
    EXPECT_EQ(options.refusal, c.refusal) << shown;
    EXPECT_EQ(options.id, c.id) << shown;
    EXPECT_EQ(options.busy, c.busy) << shown;
    EXPECT_EQ(options.push_every_ms, c.push_every_ms) << shown;
    EXPECT_EQ(options.deaf, c.deaf) << shown;
  }
}

// --reject takes the answer as --help writes it ("O;") or as its letter.
TEST(RadioOptions, RejectTakesTheAnswerWithOrWithoutItsSemicolon) {
  // Unlike --refusal, "none" is a problem here, and so is a semicolon without its letter. An empty
  // reject already means that settings are not rejected, which is how the field starts.
  const struct {
    std::vector<std::string_view> words;
    std::string problem;
    std::string reject;
  } cases[] = {
      {{"--reject", "O;"}, "", "O;"},
      {{"--reject=E"}, "", "E;"},
      {{"--reject", "none"}, "--reject needs ?;, E;, O; or N; (or ?, E, O, N)", ""},
      {{"--reject", ";"}, "--reject needs ?;, E;, O; or N; (or ?, E, O, N)", ""},
  };
  for (const auto& c : cases) {
    Options options;
    EXPECT_EQ(parse_options(c.words, options), c.problem) << c.words.back();
    if (c.problem.empty()) {
      EXPECT_EQ(options.reject, c.reject) << c.words.back();
    }
  }
}

TEST(RadioOptions, UsageNamesEveryOption) {
  // Besides options, the list holds a signal name and one model's line, so the help must mention
  // these too. The match is by exact substring: changing a placeholder such as MS or the wording
  // of the model line fails the test.
  for (const char* option :
       {"--link PATH", "--state", "--off", "--answer-delay MS", "--auto-info", "SIGHUP",
        "--model NAME", "--deaf", "--refusal ANSWER", "--id DIGITS", "--busy COUNT",
        "--push-every MS", "--short-status", "--reject ANSWER", "ts990: Kenwood TS-990S"}) {
    EXPECT_NE(usage().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace zorvik::radio
