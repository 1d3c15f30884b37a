#include "console/report_line.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::console {
namespace {

TEST(ReportLine, NamesTheProgramAndEndsTheLine) {
  const struct {
    std::string_view problem;
    std::string line;
  } cases[] = {
      {"input ended; nothing sent to the radio",
       "zorvik: input ended; nothing sent to the radio\n"},
      {"", "zorvik: \n"},
      {std::string_view("COM3 (/dev/x)", 4), "zorvik: COM3\n"},  // only the view, not the rest
  };
  for (const auto& c : cases) EXPECT_EQ(report_line(c.problem), c.line) << c.line;
}

TEST(ReportLine, QuotesWhatItWasGivenOnOneLineWithoutDrivingTheTerminal) {
  const std::string long_word(500, '7');
  const struct {
    std::string problem;
    std::string line;
  } cases[] = {
      {"frequency 1e39\nzorvik: fake line kHz", "zorvik: frequency 1e39\\nzorvik: fake line kHz\n"},
      {"COM1 (/tmp/\x1b[2J\x1b]0;title\a): cannot open",
       "zorvik: COM1 (/tmp/\\x1b[2J\\x1b]0;title\\x07): cannot open\n"},
      {std::string("a\0b\r\t\x7f", 6), "zorvik: a\\x00b\\r\\t\\x7f\n"},
      // Letters beyond ASCII (a path in UTF-8) are kept as they are.
      {"/dev/serial/by-id/r\xc3\xa4" "dio", "zorvik: /dev/serial/by-id/r\xc3\xa4" "dio\n"},
      // A word is cut, the words around it are not.
      {"frequency " + long_word + " kHz does not fit",
       "zorvik: frequency " + long_word.substr(0, 100) + "... kHz does not fit\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(report_line(c.problem), c.line) << c.line;
}

}  // namespace
}  // namespace zorvik::console
