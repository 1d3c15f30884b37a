#include "run/signal_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/build_command.h"
#include "commands/fake_parameters.h"
#include "commands/radio_family.h"
#include "serial/bounds.h"
#include "serial/line_settings.h"

#ifndef _WIN32
#include <signal.h>
#include <time.h>
#endif

namespace zorvik::run {
namespace {

// The slowest line is chosen so that the longest text leaves within the
// signal bound: that text must be the longest any family's command makes,
// with the widest values a 16-bit field and the frequency field take.
TEST(SignalBound, NoTextIsLongerThanTheOneTheSlowestSpeedIsChosenFor) {
  const std::vector<std::string> channels = {"9", "99", "-32768", "32767"};
  const std::vector<std::string> frequencies = {"-100000004", "100000004", "-0.001"};
  const std::vector<std::string> modes = {"-32768", "32767", "6", "12"};
  std::size_t longest = 0;
  std::string longest_text;
  for (const commands::FamilyFacts& facts : commands::families) {
    for (int command = 0; command <= 36; ++command) {
      for (const std::string& channel : channels) {
        for (const std::string& frequency : frequencies) {
          for (const std::string& mode : modes) {
            // Each builder takes the words it needs at its positions.
            const std::vector<std::string> words =
                command == 13   ? std::vector<std::string>{channel, frequency, mode}
                : command == 26 ? std::vector<std::string>{channel}
                : command == 8  ? std::vector<std::string>{mode}
                                : std::vector<std::string>{frequency};
            commands::CommandValues values;
            commands::FakeParameters parameters(words);
            if (commands::build_command(command, values, parameters, facts.family) !=
                commands::BuildResult::built) {
              continue;
            }
            if (values.text.size() > longest) {
              longest = values.text.size();
              longest_text = values.text;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(longest, static_cast<std::size_t>(serial::longest_text_characters)) << longest_text;
  const serial::LineSettings slowest{serial::lowest_speed, 8, serial::Parity::even, 2};
  EXPECT_EQ(serial::bits_per_character(slowest), serial::longest_character_bits);
  EXPECT_LE(serial::line_time_ms(longest, slowest),
            serial::signal_bound_ms - serial::signal_margin_ms);
}

#ifndef _WIN32
// A signal that comes while the hold is in force is told as waiting, and
// only then; one taken off meanwhile (here by sigtimedwait) is not.
TEST(SignalHold, SaysWhenASignalIsWaiting) {
  SignalHold hold;
  EXPECT_FALSE(hold.signal_waiting());
  ASSERT_EQ(::raise(SIGUSR2), 0);
  EXPECT_TRUE(hold.signal_waiting());
  sigset_t just_it;
  sigemptyset(&just_it);
  sigaddset(&just_it, SIGUSR2);
  const timespec now{0, 0};
  EXPECT_EQ(::sigtimedwait(&just_it, nullptr, &now), SIGUSR2);
  EXPECT_FALSE(hold.signal_waiting());
}
#endif

}  // namespace
}  // namespace zorvik::run
