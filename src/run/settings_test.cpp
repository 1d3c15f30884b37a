/*
 * Checks how an environment becomes settings: which names are taken, where each value lands, and
 * what comes of unknown names and bad values. All but the last test hand read_settings a list of
 * name and value pairs, so none has to set a variable of its own process; the last covers the step
 * before, where environment_variables picks those pairs out of a C environment. The table of
 * switches is shared by the two tests that run their cases on each switch.
 */
#include "run/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::run {
namespace {

TEST(Settings, EachVariableIsReadIntoItsPlace) {
  const Settings s = read_settings({{"PATH", "/usr/bin"},
                                    {"ZORVIK_COM1", "/nonexistent/ttyUSB0"},
                                    {"ZORVIK_COM1_LINE", "9600"},
                                    {"ZORVIK_COM12_LINE", ""},
                                    {"ZORVIK_COM3", ""},
                                    {"ZORVIK_CONFIRM", "1"},
                                    {"ZORVIK_TRACE", "1"},
                                    {"ZORVIK_STRICT", "0"},
                                    {"TMPDIR", "/var/tmp"}},
                                   /*ignore_case=*/false);
  EXPECT_TRUE(s.confirm.on);
  EXPECT_EQ(s.confirm.refusal, "");
  EXPECT_TRUE(s.trace.on);
  EXPECT_FALSE(s.strict.on);
  EXPECT_EQ(s.strict.refusal, "");
  // Ports 1, 3 and 12. A port gets its entry from the first of its variables to be read, be it
  // device or line, and whichever of the two is not given stays unset, as the checks on 3 and 12
  // show.
  ASSERT_EQ(s.ports.size(), 3u);
  EXPECT_EQ(s.ports.at(1).device, std::optional<std::string>("/nonexistent/ttyUSB0"));
  EXPECT_EQ(s.ports.at(1).line, std::optional<std::string>("9600"));
  // Set but empty is not the same as not set.
  EXPECT_EQ(s.ports.at(3).device, std::optional<std::string>(""));
  EXPECT_EQ(s.ports.at(3).line, std::nullopt);
  EXPECT_EQ(s.ports.at(12).device, std::nullopt);
  EXPECT_EQ(s.ports.at(12).line, std::optional<std::string>(""));
}

TEST(Settings, NothingSetGivesTheDefaults) {
  const Settings s = read_settings({{"HOME", "/root"}}, false);
  EXPECT_FALSE(s.confirm.on);
  EXPECT_EQ(s.confirm.refusal, "");
  EXPECT_FALSE(s.trace.on);
  EXPECT_FALSE(s.strict.on);
  EXPECT_TRUE(s.ports.empty());
  EXPECT_TRUE(s.warnings.empty());
}

// One list is read twice, since case decides which entry comes first: matched exactly, zorvik_com2
// is passed over and /dev/b is kept; with case ignored it names port 2 as well, so /dev/a is kept.
TEST(Settings, NamesOnlyAsTheHostSpellsThemAndTheFirstOfTwoCounts) {
  const std::vector<Variable> environment = {{"zorvik_com2", "/dev/a"},
                                             {"ZORVIK_COM2", "/dev/b"},
                                             {"ZORVIK_COM2", "/dev/c"},
                                             {"ZORVIK_COM02", "/dev/d"},
                                             {"Zorvik_Confirm", "1"}};
  const Settings exact = read_settings(environment, false);
  EXPECT_EQ(exact.ports.at(2).device, std::optional<std::string>("/dev/b"));
  EXPECT_FALSE(exact.confirm.on);
  // ZORVIK_COM02 makes no entry of its own beside port 2.
  EXPECT_EQ(exact.ports.size(), 1u);
  const Settings any_case = read_settings(environment, true);
  EXPECT_EQ(any_case.ports.at(2).device, std::optional<std::string>("/dev/a"));
  EXPECT_TRUE(any_case.confirm.on);
}

TEST(Settings, WarningsForNamesMeantForUsAndRefusalsForSwitchValues) {
  const Settings s = read_settings({{"ZORVIK_COM", "/dev/x"},
                                    {"ZORVIK_CONFIRM", "maybe"},
                                    {"ZORVIK_STRICT", "yes"},
                                    {"ZORVIK_TRACE", "yes"}},
                                   false);
  // The one warning is for ZORVIK_COM, which has no port number. The bad value of ZORVIK_CONFIRM
  // adds none: it is told in that switch's own refusal.
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0],
            "warning: ZORVIK_COM is not a setting zorvik knows; did you mean ZORVIK_COM1?");
  EXPECT_FALSE(s.confirm.on);
  EXPECT_NE(s.confirm.refusal, "");
  EXPECT_TRUE(s.strict.on);
  EXPECT_TRUE(s.trace.on);
}

// The on-or-off settings and where each is read to.
const struct {
  // Spelled out rather than taken from the constants read_settings uses, so the refusal texts
  // expected below check those constants too.
  const char* name;
  SwitchChoice Settings::*choice;
} switches[] = {{"ZORVIK_CONFIRM", &Settings::confirm},
                {"ZORVIK_STRICT", &Settings::strict},
                {"ZORVIK_TRACE", &Settings::trace}};

// ZORVIK_CONFIRM, ZORVIK_STRICT and ZORVIK_TRACE take the same words.
TEST(Settings, EachSwitchIsOnOrOffAsItsWordSaysAndAnyOtherWordIsRefused) {
  const struct {
    const char* value;  // null: not set
    bool on;
    bool refused;
  } cases[] = {
      {nullptr, false, false}, {"", false, false},      {"0", false, false},
      {"no", false, false},    {"false", false, false}, {"off", false, false},
      {"OFF", false, false},   {"1", true, false},      {"yes", true, false},
      {"true", true, false},   {"on", true, false},     {"Yes", true, false},
      {"TRUE", true, false},   {"01", false, true},     {"1 ", false, true},
      {"2", false, true},      {"y", false, true},      {"enabled", false, true},
  };
  for (const auto& sw : switches) {
    for (const auto& c : cases) {
      const std::string value = c.value ? c.value : "(unset)";
      std::vector<Variable> environment;
      // Null leaves the variable out, while "" puts it in with an empty value. They reach
      // switch_choice as no value and as empty text, and both must come out off without a refusal.
      if (c.value) environment.emplace_back(sw.name, c.value);
      const Settings s = read_settings(environment, false);
      const SwitchChoice& choice = s.*sw.choice;
      EXPECT_EQ(choice.on, c.on) << sw.name << "=" << value;
      // The long text is built only for refused cases, and no case with a null value is refused,
      // so null is never added to a string.
      EXPECT_EQ(choice.refusal,
                c.refused ? std::string(sw.name) + "=" + c.value +
                                " is neither on (1, yes, true, on) nor off (0, no, false, off); "
                                "nothing sent to the radio"
                          : "")
          << sw.name << "=" << value;
      // The others are left as they are when not set.
      for (const auto& other : switches) {
        if (other.choice == sw.choice) continue;
        EXPECT_FALSE((s.*other.choice).on) << sw.name << " set " << other.name;
        EXPECT_EQ((s.*other.choice).refusal, "") << sw.name << " set " << other.name;
      }
    }
  }
}

// As getenv reads an environment with a name twice: the first counts, for
// every setting, whichever of the two values is on or set.
TEST(Settings, TheFirstOfTwoOfTheSameNameCounts) {
  // An off or refused first value holds as firmly as an on one: "maybe" then "1" stays refused,
  // and "1" then "maybe" is on with no refusal, as the second value is dropped before it is
  // judged.
  const struct {
    const char* first;
    const char* second;
    bool on;
    bool refused;
  } cases[] = {
      {"1", "0", true, false},     {"off", "yes", false, false}, {"maybe", "1", false, true},
      {"1", "maybe", true, false}, {"", "1", false, false},  // set but empty is set
  };
  for (const auto& sw : switches) {
    for (const auto& c : cases) {
      const Settings s = read_settings({{sw.name, c.first}, {sw.name, c.second}}, false);
      EXPECT_EQ((s.*sw.choice).on, c.on) << sw.name << "=" << c.first << " then " << c.second;
      EXPECT_EQ((s.*sw.choice).refusal.empty(), !c.refused) << sw.name << "=" << c.first;
    }
  }
  // Devices and lines go straight into the settings, while radios wait in a map until the whole
  // environment is read; the first value must win on both ways.
  const Settings ports = read_settings({{"ZORVIK_COM4", "/dev/a"},
                                        {"ZORVIK_COM4_LINE", "9600"},
                                        {"ZORVIK_COM4_RADIO", "ts590"},
                                        {"ZORVIK_COM4", "/dev/b"},
                                        {"ZORVIK_COM4_LINE", "4800"},
                                        {"ZORVIK_COM4_RADIO", "ts440"}},
                                       false);
  EXPECT_EQ(ports.radios.at(4), "ts590");
  EXPECT_EQ(ports.ports.at(4).device, std::optional<std::string>("/dev/a"));
  EXPECT_EQ(ports.ports.at(4).line, std::optional<std::string>("9600"));
  const Settings empty_first =
      read_settings({{"ZORVIK_COM4", ""}, {"ZORVIK_COM4", "/dev/a"}}, false);
  EXPECT_EQ(empty_first.ports.at(4).device, std::optional<std::string>(""));
}

// Entry a has further equals signs, which stay in its value; b begins with one, so its name is
// empty; d has none and gets an empty value; f ends before the prefix does, so the scan must stop
// at its null character. Ignoring case adds only e.
TEST(Settings, OnlyTheEnvironmentsZorvikEntriesAreTakenSplitAtTheirFirstEqualsSign) {
  char a[] = "ZORVIK_COM1=socket://[::1]:7000=x";
  char b[] = "=C:=C:\\zorvik";
  char c[] = "ZORVIK_COM2=";
  char d[] = "ZORVIK_TRACE";
  char e[] = "zorvik_com3=/dev/a";
  char f[] = "ZORVIK";
  char g[] = "";
  char h[] = "PATH=/usr/bin";
  char* envp[] = {a, b, c, d, e, f, g, h, nullptr};
  const std::vector<Variable> posix = {
      {"ZORVIK_COM1", "socket://[::1]:7000=x"}, {"ZORVIK_COM2", ""}, {"ZORVIK_TRACE", ""}};
  EXPECT_EQ(environment_variables(envp, false), posix);
  const std::vector<Variable> windows = {{"ZORVIK_COM1", "socket://[::1]:7000=x"},
                                         {"ZORVIK_COM2", ""},
                                         {"ZORVIK_TRACE", ""},
                                         {"zorvik_com3", "/dev/a"}};
  EXPECT_EQ(environment_variables(envp, true), windows);
  EXPECT_TRUE(environment_variables(nullptr, false).empty());
}

}  // namespace
}  // namespace zorvik::run
