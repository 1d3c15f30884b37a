#include "radio/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::radio {
namespace {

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
    const std::string shown = c.words.empty() ? "(none)" : std::string(c.words.front());
    EXPECT_EQ(problem, c.problem) << shown;
    if (!c.problem.empty()) continue;
    EXPECT_EQ(options.link, c.link) << shown;
    EXPECT_EQ(options.print_state, c.print_state) << shown;
  }
}

}  // namespace
}  // namespace zorvik::radio
