#include "run/leftover_warning.h"

#include <gtest/gtest.h>

namespace zorvik::run {
namespace {

TEST(LeftoverWarning, NamesTheWordWhatItWasReadAsAndWhatWasIgnored) {
  const struct {
    const char* word;
    bool decimal;  // read as a frequency is
    const char* warning;
  } cases[] = {
      // All number: nothing to say.
      {"1", false, ""},
      {"  12", false, ""},
      {"-3", false, ""},
      {"14111.510", true, ""},
      {"1e9", true, ""},
      {"-7050", true, ""},
      {" .5", true, ""},
      // Something after the number.
      {"14111,510", true, R"(warning: "14111,510" read as 14111; ",510" ignored)"},
      {"14111.510kHz", true, R"(warning: "14111.510kHz" read as 14111.510; "kHz" ignored)"},
      {" 7050 ", true, R"(warning: " 7050 " read as 7050; " " ignored)"},
      {"1e", true, R"(warning: "1e" read as 1; "e" ignored)"},
      {"2x", false, R"(warning: "2x" read as 2; "x" ignored)"},
      {"14111.510", false, R"(warning: "14111.510" read as 14111; ".510" ignored)"},
      {"1;", false, R"(warning: "1;" read as 1; ";" ignored)"},
      {"007,", false, R"(warning: "007," read as 7; "," ignored)"},
      // The value used, after the 16-bit wrap.
      {"70000x", false, R"(warning: "70000x" read as 70000; "x" ignored)"},
      // An integer word with no number is read as 0.
      {"abc", false, R"(warning: "abc" read as 0; "abc" ignored)"},
      {"-", false, R"(warning: "-" read as 0; "-" ignored)"},
      {"COM1", false, R"(warning: "COM1" read as 0; "COM1" ignored)"},
      {"", false, R"(warning: "" read as 0)"},
      // A frequency word with no number is refused, not warned about.
      {"", true, ""},
      {"abc", true, ""},
      {"-", true, ""},
  };
  for (const auto& c : cases) {
    const std::string warning = c.decimal ? leftover_warning(c.word, numbers::read_decimal(c.word))
                                          : leftover_warning(c.word, numbers::read_integer(c.word));
    EXPECT_EQ(warning, c.warning) << "word '" << c.word << "'";
  }
}

}  // namespace
}  // namespace zorvik::run
