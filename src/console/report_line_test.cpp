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
      {std::string_view("a\0b", 3), std::string("zorvik: a\0b\n", 12)},
  };
  for (const auto& c : cases) EXPECT_EQ(report_line(c.problem), c.line) << c.line;
}

}  // namespace
}  // namespace zorvik::console
