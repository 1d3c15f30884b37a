/*
 * A single table test gives each word to the `leftover_warning` overload that reads it itself, and
 * compares the whole line that comes back. An empty expected string means no warning is due.
 */
#include "run/leftover_warning.h"

#include <gtest/gtest.h>

namespace zorvik::run {
namespace {

TEST(LeftoverWarning, NamesTheWordWhatItWasReadAsAndWhatWasIgnored) {
  // An integer is shown as its value, so "007," gives 7, while a decimal keeps its own text, so
  // 14111.510 keeps its last zero. Blanks before a number are skipped, but one after it is left
  // over: " 7050 " reads five characters and leaves " ". The empty integer word warns with no
  // "ignored" part, since nothing was read and nothing remains.
  const struct {
    const char* word;
    WordReading reading;
    const char* warning;
  } cases[] = {
      // All number: nothing to say.
      {"1", WordReading::integer, ""},
      {"  12", WordReading::integer, ""},
      {"-3", WordReading::integer, ""},
      {"14111.510", WordReading::decimal, ""},
      {"1e9", WordReading::decimal, ""},
      {"-7050", WordReading::decimal, ""},
      {" .5", WordReading::decimal, ""},
      // Something after the number.
      {"14111,510", WordReading::decimal, R"(warning: "14111,510" read as 14111; ",510" ignored)"},
      {"14111.510kHz", WordReading::decimal,
       R"(warning: "14111.510kHz" read as 14111.510; "kHz" ignored)"},
      {" 7050 ", WordReading::decimal, R"(warning: " 7050 " read as 7050; " " ignored)"},
      {"1e", WordReading::decimal, R"(warning: "1e" read as 1; "e" ignored)"},
      {"2x", WordReading::integer, R"(warning: "2x" read as 2; "x" ignored)"},
      {"14111.510", WordReading::integer, R"(warning: "14111.510" read as 14111; ".510" ignored)"},
      {"1;", WordReading::integer, R"(warning: "1;" read as 1; ";" ignored)"},
      {"007,", WordReading::integer, R"(warning: "007," read as 7; "," ignored)"},
      // The value used, after the 16-bit wrap.
      {"70000x", WordReading::integer, R"(warning: "70000x" read as 70000; "x" ignored)"},
      // An integer word with no number is read as 0.
      {"abc", WordReading::integer, R"(warning: "abc" read as 0; "abc" ignored)"},
      {"-", WordReading::integer, R"(warning: "-" read as 0; "-" ignored)"},
      {"COM1", WordReading::integer, R"(warning: "COM1" read as 0; "COM1" ignored)"},
      {"", WordReading::integer, R"(warning: "" read as 0)"},
      // A frequency word with no number is refused, not warned about.
      {"", WordReading::decimal, ""},
      {"abc", WordReading::decimal, ""},
      {"-", WordReading::decimal, ""},
  };
  for (const auto& c : cases) {
    // The word is added to the failure message because the cases share this one line, and a failed
    // one does not stop those after it.
    EXPECT_EQ(leftover_warning(c.word, c.reading), c.warning) << "word '" << c.word << "'";
  }
}

}  // namespace
}  // namespace zorvik::run
