/*
 * Passes one list of variables through `read_settings` and then `radio_choice`, so the reading of
 * names and the judging of values are checked together, port by port.
 */
#include "run/radio_setting.h"

#include <gtest/gtest.h>

namespace zorvik::run {
namespace {

TEST(RadioSetting, EachPortsFamilyOrItsRefusal) {
  // COM1 is given twice, ts590 first and ts990 last, to pin down which one counts.
  const Settings s = read_settings({{"ZORVIK_COM1_RADIO", "ts590"},
                                    {"ZORVIK_COM2_RADIO", "TS2000"},
                                    {"ZORVIK_COM3_RADIO", "auto"},
                                    {"ZORVIK_COM4_RADIO", "ts-590"},
                                    {"ZORVIK_COM5_RADIO", ""},
                                    {"ZORVIK_COM1_RADIO", "ts990"}},
                                   /*ignore_case=*/false);
  // A bad value such as "ts-590" raises no warning while the settings are read; it surfaces only
  // as the refusal from `radio_choice`.
  EXPECT_TRUE(s.warnings.empty());
  // The refused rows expect ts440 and no automatic choice, the defaults of `RadioChoice`.
  const struct {
    int port;
    commands::Family family;
    bool automatic;
    const char* refusal;
  } cases[] = {
      {1, commands::Family::ts590, false, ""},  // the first of two counts
      {2, commands::Family::ts2000, false, ""},
      {3, commands::Family::ts440, true, ""},
      {4, commands::Family::ts440, false,
       "ZORVIK_COM4_RADIO=ts-590 is not a radio family: give one of ts440, ts450, ts570, "
       "ts2000, ts480, ts590, ts890, ts990 or auto; nothing sent to the radio"},
      {5, commands::Family::ts440, false,
       "ZORVIK_COM5_RADIO= is not a radio family: give one of ts440, ts450, ts570, ts2000, "
       "ts480, ts590, ts890, ts990 or auto; nothing sent to the radio"},
      {6, commands::Family::ts440, false, ""},  // not set: the TS-440's
  };
  // The port is printed with a failure to tell which row it was.
  for (const auto& c : cases) {
    const RadioChoice choice = radio_choice(c.port, s);
    EXPECT_EQ(choice.family, c.family) << c.port;
    EXPECT_EQ(choice.automatic, c.automatic) << c.port;
    EXPECT_EQ(choice.refusal, c.refusal) << c.port;
  }
}

}  // namespace
}  // namespace zorvik::run
