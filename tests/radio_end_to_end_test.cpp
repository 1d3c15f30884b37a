// The built zorvik against the built zorvik-radio: every command number's
// text must be one the radio takes and acts on, and parameters outside the
// prompts' ranges must draw the radio's "?;". Also Hamlib's rigctl against
// the radio, and the radio's own life cycle.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "radio_process.h"

namespace zorvik::test_support {
namespace {

std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// zorvik with `args`, its COM1 mapped to the radio.
ChildResult run_zorvik(const std::vector<std::string>& args, const RadioProcess& radio) {
  // COM1 is given the radio's link path, not the pseudo-terminal behind it, so zorvik reaches the
  // port by the same path as the tests' own RadioClient.
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", radio.link()}};
  return run_child(zorvik_binary(), options);
}

// One row of the tables below. `args[1]` is the command number, which the coverage check reads.
// `state` lists only the lines that matter to the row: others in the radio's state are not looked
// at.
struct ZorvikRun {
  std::string setup;  // sent to the radio first, then checked with ID;
  std::vector<std::string> args;
  std::string sent;     // the text zorvik sends
  Lines state;          // lines of the radio's state afterwards
  std::string refused;  // the command the radio must answer "?;"; "" = none
};

// Runs zorvik against a fresh radio and checks the radio's view of it.
void check_run(const ZorvikRun& run) {
  std::string words;
  for (const auto& a : run.args) words += a + " ";
  SCOPED_TRACE("zorvik " + words);
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  if (!run.setup.empty()) {
    // The added ID; shows when the setup has been dealt with. Because the reply must be exactly
    // "ID004;", a setup command that is refused or brings an answer of its own ends the run here,
    // before zorvik starts.
    ASSERT_EQ(radio.ask(run.setup + "ID;", "ID004;"), "ID004;") << run.setup;
  }

  const ChildResult zorvik = run_zorvik(run.args, radio);
  EXPECT_EQ(zorvik.exit_status, 0) << zorvik.err;
  // The comparison is exact, so zorvik must print this one text with no newline after it, and
  // `sent` must hold the leading ";" too.
  EXPECT_EQ(zorvik.out, "Command sent to radio = " + run.sent);
  // The radio takes commands in order: once it has answered this, it has
  // dealt with all that zorvik sent. An answer to zorvik that came after
  // zorvik closed the port may come first.
  const std::string answers = radio.ask("ID;", "ID004;");
  EXPECT_TRUE(answers == "ID004;" || answers == "?;ID004;") << answers;
  const RadioReport report = report_of(radio.stop(SIGTERM));
  EXPECT_EQ(radio.exit_status(), 0);

  // The log has to show everything sent to this radio and nothing else. With the setup "TX;" that
  // is TX;, ID;, then zorvik's commands, then the ID; of the check above.
  Lines expected = commands_of(run.setup.empty() ? "" : run.setup + "ID;");
  for (const std::string& c : commands_of(run.sent)) expected.push_back(c);
  expected.push_back("ID;");
  // This must stop the run on a mismatch, because the loop below uses one index for both the log
  // lines and the commands.
  ASSERT_EQ(report.commands, expected) << "the radio's log:\n" << joined(report.log);

  // Only the setup's and zorvik's part, not the checks around them.
  const std::size_t first = run.setup.empty() ? 0 : commands_of(run.setup + "ID;").size();
  // `first` skips the setup and its ID;, and `i + 1` leaves out the closing ID;, so what is judged
  // here is zorvik's own commands.
  for (std::size_t i = first; i + 1 < report.log.size(); ++i) {
    const std::string& line = report.log[i];
    const bool refused = line.find(";  ?; ") != std::string::npos;
    const bool should_be = report.commands[i] == run.refused;
    // The check works in both directions. With `refused` set to "MD9;", that command's log line
    // must carry the "?;" mark, and a mark on another of zorvik's commands fails as well.
    EXPECT_EQ(refused, should_be) << line;
  }
  for (const std::string& line : run.state) {
    EXPECT_TRUE(contains(report.state, line))
        << "expected \"" << line << "\" in the radio's state:\n"
        << joined(report.state);
  }
}

// The radio's state lines that a run leaving the radio as it started shows.
const Lines untouched = {"function: VFO A", "VFO A: 14000.000 kHz", "VFO B: 7000.000 kHz",
                         "mode: USB",       "transmitting: no",     "tuner: not started"};

// Each row gets a radio of its own through check_run, so rows don't depend on their order. Where
// the radio starts in the state a command should bring about, the setup first moves it away: "TX;"
// before command 2, for instance, so that "transmitting: no" proves that RX; was acted on.
TEST(ZorvikAgainstVirtualRadio, EveryCommandIsTakenAndActedOn) {
  const std::string reserved_sent = ";;";
  std::vector<ZorvikRun> runs = {
      {"", {"1", "0"}, ";;", untouched, ""},
      {"", {"1", "1"}, ";VR;", untouched, ""},
      {"TX;", {"1", "2"}, ";RX;", {"transmitting: no"}, ""},
      {"", {"1", "3"}, ";TX;", {"transmitting: yes"}, ""},
      {"FN1;", {"1", "4"}, ";FN0;", {"function: VFO A"}, ""},
      {"", {"1", "5", "14111.510"}, ";FA00014111510;", {"VFO A: 14111.510 kHz"}, ""},
      {"", {"1", "6"}, ";FN1;", {"function: VFO B"}, ""},
      {"",
       {"1", "7", "-7050"},
       ";FB00007050000;AT1;",
       {"VFO B: 7050.000 kHz", "tuner: started 1 time(s), tuned at 14000.000 kHz"},
       ""},
      {"", {"1", "7", "7050"}, ";FB00007050000;", {"VFO B: 7050.000 kHz"}, ""},
      {"", {"1", "8", "3"}, ";MD3;", {"mode: CW"}, ""},
      {"", {"1", "9"}, ";UP;", {"VFO A: 14000.010 kHz"}, ""},
      {"", {"1", "10"}, ";DN;", {"VFO A: 13999.990 kHz"}, ""},
      {"", {"1", "11"}, ";LK1;", {"dial lock: on"}, ""},
      {"LK1;", {"1", "12"}, ";LK0;", {"dial lock: off"}, ""},
      {"",
       {"1", "13", "9", "14111.510", "1"},
       ";FN0;MW0 090001411151010    ;FN2;MC009;",
       {"channel 09: 14111.510 kHz LSB", "selected channel: 09", "function: memory", "mode: LSB"},
       ""},
      {"",
       {"1", "13", "45", "-7050", "3"},
       ";FN0;MW0 450000705000030    ;FN2;MC045;AT1;",
       {"channel 45: 7050.000 kHz CW", "selected channel: 45",
        "tuner: started 1 time(s), tuned at 7050.000 kHz"},
       ""},
      {"", {"1", "14"}, ";FN2;", {"function: memory"}, ""},
      {"", {"1", "15"}, ";RT1;", {"RIT: on"}, ""},
      {"RT1;", {"1", "16"}, ";RT0;", {"RIT: off"}, ""},
      {"", {"1", "17"}, ";RU;", {"RIT/XIT offset: +0.010 kHz"}, ""},
      {"", {"1", "18"}, ";RD;", {"RIT/XIT offset: -0.010 kHz"}, ""},
      {"RU;RU;", {"1", "19"}, ";RC;", {"RIT/XIT offset: +0.000 kHz"}, ""},
      {"FN1;", {"1", "20"}, ";FN0;SP1;", {"split: on", "function: VFO A"}, ""},
      {"SP1;FN1;", {"1", "21"}, ";FN0;SP0;", {"split: off", "function: VFO A"}, ""},
      {"", {"1", "22"}, ";SC1;", {"scan: on"}, ""},
      {"SC1;", {"1", "23"}, ";SC0;", {"scan: off"}, ""},
      {"", {"1", "24"}, ";XT1;", {"XIT: on"}, ""},
      {"XT1;", {"1", "25"}, ";XT0;", {"XIT: off"}, ""},
      {"", {"1", "26", "45"}, ";FN2;MC045;", {"function: memory", "selected channel: 45"}, ""},
      {"", {"1", "26", "9"}, ";FN2;MC009;", {"selected channel: 09"}, ""},
      {"", {"1", "36"}, ";AT1;", {"tuner: started 1 time(s), tuned at 14000.000 kHz"}, ""},
  };
  // These nine numbers send the same bare ";;" as command 0, and the radio must come out of it as
  // it started.
  for (int number = 27; number <= 35; ++number) {
    runs.push_back({"", {"1", std::to_string(number)}, reserved_sent, untouched, ""});
  }
  // A set, because 7, 13 and 26 have two rows each and would otherwise be counted twice. The rows
  // give 0 to 26 and 36, the loop above 27 to 35: 28 + 9 = 37. A new command number needs a row
  // and a higher count.
  std::set<std::string> covered;
  for (const ZorvikRun& run : runs) {
    covered.insert(run.args[1]);
    check_run(run);
  }
  EXPECT_EQ(covered.size(), 37u) << "every command number 0 to 36 has a run";
}

// zorvik is expected to send these values as given and still exit with 0, so the refusal shows
// only in the radio's log and state. A refused command does not stop the ones after it: in the row
// with mode 7 the MW0 is refused, yet FN2;MC009; is carried out and channel 09 ends up selected.
TEST(ZorvikAgainstVirtualRadio, ParametersOutsideThePromptsRangesAreRefused) {
  const ZorvikRun runs[] = {
      {"", {"1", "8", "9"}, ";MD9;", {"mode: USB"}, "MD9;"},
      {"", {"1", "8", "0"}, ";MD0;", {"mode: USB"}, "MD0;"},
      {"", {"1", "26", "123"}, ";FN2;MC0123;", {"selected channel: 00"}, "MC0123;"},
      {"", {"1", "26", "-1"}, ";FN2;MC00-1;", {"selected channel: 00"}, "MC00-1;"},
      {"",
       {"1", "13", "9", "14111.510", "7"},
       ";FN0;MW0 090001411151070    ;FN2;MC009;",
       {"selected channel: 09"},
       "MW0 090001411151070    ;"},
      {"", {"1", "5", "50000"}, ";FA00050000000;", {"VFO A: 14000.000 kHz"}, "FA00050000000;"},
  };
  for (const ZorvikRun& run : runs) check_run(run);
}

TEST(VirtualRadio, HamlibSetsAndReadsItsFrequencyAsATs440) {
  const std::string rigctl = find_on_path("rigctl");
  if (rigctl.empty()) GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  const std::vector<std::string> line = {"-m", "2002", "-r", radio.link(), "-s", "4800"};
  // Each call is a new rigctl process, so a frequency read back by `f` cannot be one that an
  // earlier call remembered: it has to come from the radio.
  auto rig = [&](std::vector<std::string> words) {
    std::vector<std::string> args = line;
    args.insert(args.end(), words.begin(), words.end());
    ChildOptions options;
    options.args = args;
    return run_child(rigctl, options);
  };

  const ChildResult set = rig({"F", "14111510"});
  EXPECT_EQ(set.exit_status, 0) << set.out << set.err;
  const ChildResult get = rig({"f"});
  EXPECT_EQ(get.exit_status, 0) << get.err;
  EXPECT_EQ(get.out, "14111510\n");

  // A frequency zorvik sets is the one rigctl reads.
  const ChildResult zorvik = run_zorvik({"1", "5", "7050"}, radio);
  EXPECT_EQ(zorvik.exit_status, 0) << zorvik.err;
  // The units differ: zorvik takes kHz and rigctl prints Hz, so 7050 comes back as 7050000.
  EXPECT_EQ(rig({"f"}).out, "7050000\n");

  const RadioReport report = report_of(radio.stop(SIGTERM));
  EXPECT_TRUE(contains(report.state, "VFO A: 7050.000 kHz")) << joined(report.state);
  // The final state holds only zorvik's later frequency, so the log is where rigctl's own setting
  // can still be seen.
  EXPECT_TRUE(contains(report.log, "FA00014111510;  VFO A = 14111.510 kHz")) << joined(report.log);
}

// Each pass opens and closes the port anew, and every tenth pass has zorvik as an extra client
// before it. The frequency carries over from client to client, so a lost or repeated UP; shows in
// the next answer.
TEST(VirtualRadio, ServesClientAfterClientOnTheSamePort) {
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  constexpr int clients = 50;
  std::uint64_t expected_hz = 14'000'000;
  for (int i = 0; i < clients; ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    // True for i = 9, 19, 29, 39 and 49. zorvik's step is not checked by itself but by the FA;
    // answer that follows, which must include both steps of 10 Hz.
    if (i % 10 == 9) {
      const ChildResult zorvik = run_zorvik({"1", "9"}, radio);
      ASSERT_EQ(zorvik.exit_status, 0) << zorvik.err;
      expected_hz += 10;
    }
    expected_hz += 10;
    char expected[32];
    // The answer has eleven digits, padded with zeros: after the first step, 14000010 Hz gives
    // "FA00014000010;".
    std::snprintf(expected, sizeof expected, "FA%011llu;",
                  static_cast<unsigned long long>(expected_hz));
    ASSERT_EQ(radio.ask("UP;FA;", expected), expected);
  }
  const RadioReport report = report_of(radio.stop(SIGTERM));
  EXPECT_EQ(radio.exit_status(), 0);
  // 50 steps from the clients and 5 from zorvik make 55 x 10 Hz = 550 Hz above 14000.000 kHz.
  EXPECT_TRUE(contains(report.state, "VFO A: 14000.550 kHz")) << joined(report.state);
}

TEST(VirtualRadio, DropsAnswersTheLastClientLeftUnread) {
  RadioProcess radio;
  ASSERT_TRUE(radio.started());
  // This client goes without reading the radio's "?;".
  radio.ask("XX;", "");
  // Waiting for this line makes sure the radio has dealt with the first client's leaving before
  // the next one opens the port. Without it the next client might come too early for the test to
  // mean anything.
  const bool dropped =
      radio.wait_for_output("(port closed with 2 answer character(s) unread; dropped)");
  EXPECT_TRUE(dropped);
  if (dropped) {
    EXPECT_EQ(radio.ask("ID;", "ID004;"), "ID004;");
  }
  const std::string output = radio.stop(SIGTERM);
  // Checked again after the radio has ended, because only now is the whole output at hand to show
  // with the failure.
  EXPECT_TRUE(dropped) << output;
}

TEST(VirtualRadio, ShowsItsPortAndEndsCleanlyOnEitherSignal) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    RadioProcess radio;
    ASSERT_TRUE(radio.started());
    // `rfind` with position 0 matches only at the start, so this asks whether the path begins with
    // "/dev/pts/".
    EXPECT_EQ(radio.device().rfind("/dev/pts/", 0), 0u) << radio.device();
    char target[256] = {};
    // readlink writes no terminating zero. The array starts zeroed and its last byte is held back,
    // so `target` stays a valid string.
    ASSERT_GT(readlink(radio.link().c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), radio.device());

    // A client that sets nothing finds the radio's own settings: raw,
    // 4800 baud, 8N1, no echo.
    const int fd = open(radio.link().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Opened directly rather than through RadioClient, whose constructor sets the line itself and
    // would hide the settings the radio chose.
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B4800));
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);

    const RadioReport report = report_of(radio.stop(signal));
    EXPECT_EQ(radio.exit_status(), 0);
    struct stat st {};
    // lstat looks at the link itself. stat would follow it and also fail for a link left behind
    // whose pseudo-terminal is gone.
    EXPECT_NE(lstat(radio.link().c_str(), &st), 0) << "the link is removed on exit";
    EXPECT_TRUE(contains(report.state, "function: VFO A")) << joined(report.state);
  }
}

}  // namespace
}  // namespace zorvik::test_support
