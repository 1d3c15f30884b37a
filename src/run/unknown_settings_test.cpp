/*
 * Checks which environment names draw a warning and which known name each warning suggests. Most
 * checks compare the whole lines unknown_setting_warnings returns, so a change to the wording, the
 * candidates or their order can show here. Names are passed in directly; the real environment is
 * not read.
 */
#include "run/unknown_settings.h"

#include <gtest/gtest.h>

namespace zorvik::run {
namespace {

TEST(UnknownSettings, KnownNamesAndOthersLeftAlone) {
  // Known names first, then names without the exact prefix: "zorvik_com" differs in case,
  // "XZORVIK_COM" has a letter before it and "ZORVIK" lacks the underscore.
  const std::vector<std::string_view> quiet = {
      "ZORVIK_COM0",
      "ZORVIK_COM1",
      "ZORVIK_COM9",
      "ZORVIK_COM10",
      "ZORVIK_COM32767",
      "ZORVIK_COM1_LINE",
      "ZORVIK_COM12_LINE",
      "ZORVIK_CONFIRM",
      "ZORVIK_STRICT",
      "ZORVIK_TRACE",
      "PATH",
      "HOME",
      "zorvik_com",
      "XZORVIK_COM",
      "ZORVIK",
      "",
  };
  EXPECT_EQ(unknown_setting_warnings(quiet, /*ignore_case=*/false), std::vector<std::string>{});
}

TEST(UnknownSettings, EachUnknownNameGetsTheNearestKnownOne) {
  // Each pair rests on the smallest edit distance: ZORVIK_TRACING is 3 from ZORVIK_TRACE (one
  // letter replaced, two dropped), and the swap in ZORVIK_CMO3 counts as two replacements, still
  // nearer than the other candidates.
  const struct {
    const char* name;
    const char* nearest;
  } cases[] = {
      {"ZORVIK_COM", "ZORVIK_COM1"},
      {"ZORVIK_", "ZORVIK_COM1"},
      {"ZORVIK_COM01", "ZORVIK_COM1"},
      {"ZORVIK_COM007", "ZORVIK_COM7"},
      {"ZORVIK_COM_2", "ZORVIK_COM2"},
      {"ZORVIK_CMO3", "ZORVIK_COM3"},
      {"ZORVIK_PORT4", "ZORVIK_COM4"},
      {"ZORVIK_com1", "ZORVIK_COM1"},
      {"ZORVIK_COM99999", "ZORVIK_COM1"},  // no such port: the first one
      {"ZORVIK_COM1_LIEN", "ZORVIK_COM1_LINE"},
      {"ZORVIK_COM2LINE", "ZORVIK_COM2_LINE"},
      {"ZORVIK_COM_LINE", "ZORVIK_COM1_LINE"},
      {"ZORVIK_LINE3", "ZORVIK_COM3"},
      {"ZORVIK_COM3_LINE_", "ZORVIK_COM3_LINE"},
      {"ZORVIK_COM1_SPEED", "ZORVIK_COM1_LINE"},
      {"ZORVIK_COM1_RADI", "ZORVIK_COM1_RADIO"},
      {"ZORVIK_COM2RADIO", "ZORVIK_COM2_RADIO"},
      {"ZORVIK_COM3_RADIOS", "ZORVIK_COM3_RADIO"},
      {"ZORVIK_CONFRIM", "ZORVIK_CONFIRM"},
      {"ZORVIK_CONFIRMED", "ZORVIK_CONFIRM"},
      {"ZORVIK_CONFIRMATION", "ZORVIK_CONFIRM"},
      {"ZORVIK_STRCT", "ZORVIK_STRICT"},
      {"ZORVIK_STRICT_MODE", "ZORVIK_STRICT"},
      {"ZORVIK_STRIKT", "ZORVIK_STRICT"},
      {"ZORVIK_TRCAE", "ZORVIK_TRACE"},
      {"ZORVIK_TRACING", "ZORVIK_TRACE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        unknown_setting_warnings({c.name}, /*ignore_case=*/false),
        std::vector<std::string>{std::string("warning: ") + c.name +
                                 " is not a setting zorvik knows; did you mean " + c.nearest + "?"})
        << c.name;
  }
}

TEST(UnknownSettings, OneLinePerUnknownNameInTheirOrder) {
  // The two known names and HOME leave no gap or empty line in the result.
  EXPECT_EQ(unknown_setting_warnings(
                {"ZORVIK_COM1", "ZORVIK_COM", "HOME", "ZORVIK_CONFIRMS", "ZORVIK_COM2"}, false),
            (std::vector<std::string>{
                "warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?",
                "warning: ZORVIK_CONFIRMS is not a setting zorvik knows; did you mean "
                "ZORVIK_CONFIRM?"}));
}

TEST(UnknownSettings, WhereNamesIgnoreCaseAnyCaseIsKnown) {
  for (const std::string_view name : {"zorvik_com1", "Zorvik_Com2_Line", "zorvik_confirm"}) {
    // Folding is what makes these known; compared as typed they already fail at the prefix.
    EXPECT_TRUE(is_known_setting(name, /*ignore_case=*/true)) << name;
    EXPECT_FALSE(is_known_setting(name, /*ignore_case=*/false)) << name;
  }
  EXPECT_EQ(unknown_setting_warnings({"zorvik_com"}, /*ignore_case=*/true),
            std::vector<std::string>{
                "warning: zorvik_com is not a setting zorvik knows; did you mean ZORVIK_COM1?"});
  // Without folding the same name lacks the prefix, so it counts as another program's variable and
  // stays unmentioned.
  EXPECT_EQ(unknown_setting_warnings({"zorvik_com"}, /*ignore_case=*/false),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace zorvik::run
