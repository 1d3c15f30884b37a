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
      {"/dev/serial/by-id/r\xc3\xa4"
       "dio",
       "zorvik: /dev/serial/by-id/r\xc3\xa4"
       "dio\n"},
      // A word is cut, the words around it are not.
      {"frequency " + long_word + " kHz does not fit",
       "zorvik: frequency " + long_word.substr(0, 100) + "... kHz does not fit\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(report_line(c.problem), c.line) << c.line;
  // Kept whole when asked, escaped all the same.
  EXPECT_EQ(report_line("sent \"" + long_word + "\r\"", LongWords::kept),
            "zorvik: sent \"" + long_word + "\\r\"\n");
}

// A text put into a problem line as reportable makes the line the whole
// text makes, whatever stands around it, and holds no more than the report
// shows of each word.
TEST(ReportLine, AReportableTextMakesTheSameLineAndIsNoLongerThanItShows) {
  const std::string digits(100000, '7');
  const std::string texts[] = {
      "",
      "14111.510",
      digits,
      digits + " " + digits,
      "x" + std::string(99, '1') + " " + std::string(101, '2') + "\n" + std::string(102, '3'),
      std::string(5000, '\x1b'),
      " " + digits + " ",
  };
  const std::pair<std::string, std::string> around[] = {
      {"frequency ", " kHz"}, {"\"", "\" ignored"}, {"", ""}, {"x", "y z"}};
  for (const std::string& text : texts) {
    const std::string kept = reportable(text);
    EXPECT_LE(kept.size(), 2 * (longest_word + 2)) << text.substr(0, 20);
    for (const auto& [before, after] : around) {
      EXPECT_EQ(report_line(before + kept + after), report_line(before + text + after))
          << text.substr(0, 20) << " in " << before << "..." << after;
    }
  }
}

}  // namespace
}  // namespace zorvik::console
