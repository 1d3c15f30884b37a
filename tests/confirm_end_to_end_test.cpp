// The built zorvik with ZORVIK_CONFIRM=1 against the built zorvik-radio:
// every command is confirmed by the radio that carried it out, also in auto
// information mode; a refused command, a radio switched off and one that
// answers too late end with status 3 and a line that says why; what zorvik
// confirmed is what Hamlib's rigctl reads back. Without the variable the
// same runs print the same and ask nothing.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "radio_process.h"

namespace zorvik::test_support {
namespace {

// zorvik with `args`, its COM1 mapped to `port`, confirming or not.
ChildResult run_zorvik(const std::vector<std::string>& args, const std::string& port,
                       bool confirm) {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", port}};
  if (confirm) options.environment.push_back({"ZORVIK_CONFIRM", "1"});
  return run_child(zorvik_binary(), options);
}

std::string words_of(const std::vector<std::string>& args, std::string words = "zorvik") {
  for (const std::string& a : args) words += " " + a;
  return words;
}

// The queries the radio logged: its log lines for "IF;", "FA;", "FB;" and "ID;".
int queries_in(const std::string& log) {
  int count = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    for (const char* query : {"IF;  ", "FA;  ", "FB;  ", "ID;  "}) {
      if (line.rfind(query, 0) == 0) ++count;
    }
  }
  return count;
}

struct CommandRun {
  std::string setup;  // sent to the radio first, so that the command changes something
  std::vector<std::string> args;
};

// Every command number, with a setup where the command would otherwise
// find the radio as it should leave it.
std::vector<CommandRun> every_command() {
  std::vector<CommandRun> runs = {
      {"", {"1", "0"}},
      {"", {"1", "1"}},
      {"TX;", {"1", "2"}},
      {"", {"1", "3"}},
      {"FN1;", {"1", "4"}},
      {"", {"1", "5", "14111.510"}},
      {"", {"1", "6"}},
      {"", {"1", "7", "-7050"}},
      {"", {"1", "7", "7050"}},
      {"", {"1", "8", "3"}},
      {"", {"1", "9"}},
      {"FN2;", {"1", "9"}},  // in memory the dial steps through the channels
      {"", {"1", "10"}},
      {"", {"1", "11"}},
      {"LK1;", {"1", "12"}},
      {"", {"1", "13", "9", "14111.510", "1"}},
      {"", {"1", "13", "45", "-7050", "3"}},
      {"", {"1", "14"}},
      {"", {"1", "15"}},
      {"RT1;", {"1", "16"}},
      {"", {"1", "17"}},
      {"", {"1", "18"}},
      {"RU;RU;", {"1", "19"}},
      {"FN1;", {"1", "20"}},
      {"SP1;FN1;", {"1", "21"}},
      {"", {"1", "22"}},
      {"SC1;", {"1", "23"}},
      {"", {"1", "24"}},
      {"XT1;", {"1", "25"}},
      {"", {"1", "26", "45"}},
      {"", {"1", "26", "9"}},
      {"", {"1", "36"}},
  };
  for (int number = 27; number <= 35; ++number) runs.push_back({"", {"1", std::to_string(number)}});
  return runs;
}

TEST(ConfirmAgainstVirtualRadio, EveryCommandIsConfirmedAndPrintsAsWithout) {
  for (const bool auto_info : {false, true}) {
    std::set<std::string> covered;
    for (const CommandRun& run : every_command()) {
      SCOPED_TRACE(words_of(run.args) + (auto_info ? " (auto information)" : ""));
      covered.insert(run.args[1]);
      RadioProcess radio(auto_info ? std::vector<std::string>{"--auto-info"}
                                   : std::vector<std::string>{});
      ASSERT_TRUE(radio.started());
      if (!run.setup.empty()) {
        const std::string answers = radio.ask(run.setup + "ID;", "ID004;");
        ASSERT_EQ(answers.substr(answers.size() - 6), "ID004;") << answers;
      }
      const ChildResult confirmed = run_zorvik(run.args, radio.link(), true);
      const ChildResult plain = run_zorvik(run.args, radio.link(), false);
      EXPECT_EQ(confirmed.exit_status, 0) << how_it_ended(confirmed) << "\n" << confirmed.err;
      EXPECT_EQ(confirmed.err, "");
      EXPECT_EQ(plain.exit_status, 0) << plain.err;
      EXPECT_EQ(plain.err, "");
      EXPECT_EQ(confirmed.out.rfind("Command sent to radio = ;", 0), 0u) << confirmed.out;
      EXPECT_EQ(confirmed.out, plain.out);
      const std::string log = radio.stop(SIGTERM);
      // The confirmed run asked the radio's identity before the text, and
      // once after it (and once before for the steps); the plain one asked
      // nothing. A text of several commands (13, 20, 21, 26) has "ID;"
      // after its "IF;" to mark the answer's end.
      const std::set<std::string> two_queries = {"9", "10", "13", "17", "18", "20", "21", "26"};
      // The setup's own "ID;" aside.
      EXPECT_EQ(queries_in(log) - (run.setup.empty() ? 0 : 1),
                1 + (two_queries.count(run.args[1]) != 0 ? 2 : 1))
          << log;
    }
    EXPECT_EQ(covered.size(), 37u) << "every command number 0 to 36 has a run";
  }
}

TEST(ConfirmAgainstVirtualRadio, ARefusedCommandEndsWithStatusThree) {
  const std::vector<std::string> refused[] = {
      {"1", "8", "9"},     {"1", "8", "0"},    {"1", "5", "0"},
      {"1", "5", "50000"}, {"1", "26", "123"}, {"1", "13", "9", "14111.510", "7"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(words_of(args));
    RadioProcess radio;
    ASSERT_TRUE(radio.started());
    const ChildResult confirmed = run_zorvik(args, radio.link(), true);
    const ChildResult plain = run_zorvik(args, radio.link(), false);
    EXPECT_EQ(confirmed.exit_status, 3) << how_it_ended(confirmed);
    EXPECT_EQ(confirmed.out, plain.out);
    EXPECT_EQ(confirmed.err, "zorvik: COM1 (" + radio.link() +
                                 "): not confirmed: the radio refused the command\n");
    EXPECT_EQ(plain.exit_status, 0);
    EXPECT_EQ(plain.err, "");
    radio.stop(SIGTERM);
  }
}

TEST(ConfirmAgainstVirtualRadio, ARadioThatDoesNotAnswerInTimeEndsWithStatusThree) {
  const struct {
    std::vector<std::string> radio;
    std::vector<std::string> args;
    int answer_delay_ms;  // 0: never answers
  } cases[] = {
      {{"--off"}, {"1", "5", "14111.510"}, 0},
      {{"--off"}, {"1", "9"}, 0},
      {{"--off"}, {"1", "13", "9", "14111.510", "1"}, 0},
      {{"--answer-delay", "1500"}, {"1", "5", "14111.510"}, 1500},
      {{"--answer-delay", "1500"}, {"1", "2"}, 1500},
  };
  for (const auto& c : cases) {
    const std::string against = " against " + words_of(c.radio, "zorvik-radio");
    SCOPED_TRACE(words_of(c.args) + against);
    RadioProcess radio(c.radio);
    ASSERT_TRUE(radio.started());
    const long long start = now_ms();
    const ChildResult confirmed = run_zorvik(c.args, radio.link(), true);
    const long long took = now_ms() - start;
    std::cout << "  " << words_of(c.args) << against << ": status " << confirmed.exit_status
              << " after " << took << " ms\n";
    const ChildResult plain = run_zorvik(c.args, radio.link(), false);
    EXPECT_EQ(plain.exit_status, 0);
    EXPECT_EQ(confirmed.out, plain.out);
    // Only a run held up for longer than the radio's delay may see its answer.
    if (c.answer_delay_ms > 0 && took >= c.answer_delay_ms && confirmed.exit_status == 0) continue;
    EXPECT_EQ(confirmed.exit_status, 3) << how_it_ended(confirmed);
    EXPECT_EQ(confirmed.err, "zorvik: COM1 (" + radio.link() +
                                 "): not confirmed: the radio did not answer within 1.3 s: is it "
                                 "switched on and set to 4800 baud, 8N1?\n");
    EXPECT_LT(took, 10000) << "a generous bound: the confirmation's own is 2 s";
    radio.stop(SIGTERM);
  }
}

TEST(ConfirmAgainstVirtualRadio, ALateAnswerWithinTheBoundConfirms) {
  for (const bool auto_info : {false, true}) {
    std::vector<std::string> words = {"--answer-delay", "200"};
    if (auto_info) words.push_back("--auto-info");
    RadioProcess radio(words);
    ASSERT_TRUE(radio.started());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"1", "5", "14111.510"}, {"1", "9"}, {"1", "20"}, {"1", "26", "45"}}) {
      SCOPED_TRACE(words_of(args) + (auto_info ? " (auto information)" : ""));
      const long long start = now_ms();
      const ChildResult confirmed = run_zorvik(args, radio.link(), true);
      std::cout << "  " << words_of(args) << " against zorvik-radio --answer-delay 200"
                << (auto_info ? " --auto-info" : "") << ": status " << confirmed.exit_status
                << " after " << now_ms() - start << " ms\n";
      EXPECT_EQ(confirmed.exit_status, 0) << how_it_ended(confirmed) << "\n" << confirmed.err;
      EXPECT_EQ(confirmed.err, "");
    }
    radio.stop(SIGTERM);
  }
}

TEST(ConfirmAgainstVirtualRadio, ARunThatAsksForItsWordsIsConfirmedToo) {
  const struct {
    std::vector<std::string> radio;
    int status;
  } cases[] = {{{}, 0}, {{"--off"}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.radio, "zorvik-radio"));
    RadioProcess radio(c.radio);
    ASSERT_TRUE(radio.started());
    // The port, the menu's choice and the frequency, as replies.
    auto run = [&](bool confirm) {
      ChildOptions options;
      options.input = "1\n5\n14111.510\n";
      options.environment = {{"ZORVIK_COM1", radio.link()}};
      if (confirm) options.environment.push_back({"ZORVIK_CONFIRM", "1"});
      return run_child(zorvik_binary(), options);
    };
    const ChildResult confirmed = run(true);
    const ChildResult plain = run(false);
    EXPECT_EQ(confirmed.exit_status, c.status) << how_it_ended(confirmed) << confirmed.err;
    EXPECT_EQ(confirmed.out, plain.out);
    EXPECT_NE(plain.out.find("Command sent to radio = ;FA00014111510;"), std::string::npos)
        << plain.out;
    EXPECT_EQ(confirmed.err.empty(), c.status == 0) << confirmed.err;
    radio.stop(SIGTERM);
  }
}

TEST(ConfirmAgainstVirtualRadio, ALineThatNeverAnswersIsNotConfirmed) {
  char name[] = "/tmp/zorvik-confirm-port-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const ChildResult confirmed = run_zorvik({"1", "5", "14111.510"}, name, true);
  EXPECT_EQ(confirmed.exit_status, 3) << how_it_ended(confirmed);
  EXPECT_EQ(confirmed.out, "Command sent to radio = ;FA00014111510;");
  EXPECT_EQ(confirmed.err, "zorvik: COM1 (" + std::string(name) +
                               "): not confirmed: the radio did not answer within 1.3 s: is it "
                               "switched on and set to 4800 baud, 8N1?\n");
  std::ifstream in(name);
  std::ostringstream written;
  written << in.rdbuf();
  // The queries go into the file too: the identity, asked twice, before
  // the text, and the query after it.
  EXPECT_EQ(written.str(), "ID;ID;;FA00014111510;FA;FA;");
  unlink(name);
}

TEST(ConfirmAgainstVirtualRadio, HamlibReadsBackWhatZorvikConfirmed) {
  const std::string rigctl = find_on_path("rigctl");
  if (rigctl.empty()) GTEST_SKIP() << "rigctl (Debian package libhamlib-utils) is not installed";
  for (const bool auto_info : {false, true}) {
    SCOPED_TRACE(auto_info ? "auto information" : "no auto information");
    RadioProcess radio(auto_info ? std::vector<std::string>{"--auto-info"}
                                 : std::vector<std::string>{});
    ASSERT_TRUE(radio.started());
    auto read_back = [&] {
      ChildOptions options;
      options.args = {"-m", "2002", "-r", radio.link(), "-s", "4800", "f"};
      return run_child(rigctl, options);
    };
    const struct {
      std::vector<std::string> args;
      std::string hz;
    } cases[] = {{{"1", "5", "14111.510"}, "14111510\n"}, {{"1", "5", "7050"}, "7050000\n"}};
    for (const auto& c : cases) {
      const ChildResult zorvik = run_zorvik(c.args, radio.link(), true);
      EXPECT_EQ(zorvik.exit_status, 0) << zorvik.err;
      EXPECT_EQ(zorvik.err, "");
      const ChildResult rig = read_back();
      EXPECT_EQ(rig.exit_status, 0) << rig.err;
      EXPECT_EQ(rig.out, c.hz);
    }
    radio.stop(SIGTERM);
  }
}

}  // namespace
}  // namespace zorvik::test_support

namespace zorvik::test_support {
namespace {

// Before, "yes" ran unconfirmed with status 0: the words for on confirm (a
// refused command shows it), and a value that is neither on nor off sends
// nothing at all.
TEST(ConfirmAgainstVirtualRadio, TheVariableTakesOnAndOffWordsAndRefusesAnyOther) {
  const struct {
    const char* value;
    int status;
    bool sent;
  } cases[] = {
      {"yes", 3, true}, {"true", 3, true}, {"on", 3, true},     {"no", 0, true},
      {"off", 0, true}, {"2", 1, false},   {"maybe", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    RadioProcess radio;
    ASSERT_TRUE(radio.started());
    ChildOptions options;
    options.args = {"1", "8", "9"};  // mode 9: the radio refuses it
    options.environment = {{"ZORVIK_COM1", radio.link()}, {"ZORVIK_CONFIRM", c.value}};
    const ChildResult r = run_child(zorvik_binary(), options);
    EXPECT_EQ(r.exit_status, c.status) << how_it_ended(r) << "\n" << r.err;
    EXPECT_EQ(r.out, c.sent ? "Command sent to radio = ;MD9;" : "");
    radio.stop(SIGTERM);
  }
}

// zorvik with `args` on `radio`'s port, confirming, ZORVIK_COM1_RADIO set
// to `family` unless it is empty.
ChildResult confirmed_on(const RadioProcess& radio, const std::vector<std::string>& args,
                         const std::string& family = "") {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", radio.link()}, {"ZORVIK_CONFIRM", "1"}};
  if (!family.empty()) options.environment.push_back({"ZORVIK_COM1_RADIO", family});
  return run_child(zorvik_binary(), options);
}

// How often the radio's log shows `command` ("MD9;").
int times_in(const RadioReport& report, const std::string& command) {
  int count = 0;
  for (const std::string& c : report.commands) count += c == command ? 1 : 0;
  return count;
}

// The radio's identity, asked before the text, is checked against the
// family set: the virtual radio of every other family is sent nothing, and
// is told apart from the TS-440 by the line, which names the setting that
// fits it; with that setting the same run is confirmed.
TEST(ConfirmAgainstVirtualRadio, ARadioOfAnotherFamilyIsSentNothing) {
  const struct {
    std::string model;
    std::string title;
    std::string shared;  // what the line says of an identity others share
  } cases[] = {
      {"ts450", "TS-450", ""},
      {"ts570", "TS-570", ""},
      {"ts2000", "TS-2000", ""},
      {"ts480", "TS-480", " (the TS-480, PT-8000A, SDRuno and Malachite answer 020)"},
      {"ts590", "TS-590", ""},
      {"ts890", "TS-890", ""},
      {"ts990", "TS-990", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("zorvik-radio --model " + c.model);
    RadioProcess radio({"--model", c.model});
    ASSERT_TRUE(radio.started());
    const ChildResult other = confirmed_on(radio, {"1", "5", "14111.510"});
    const ChildResult own = confirmed_on(radio, {"1", "5", "14111.510"}, c.model);
    const RadioReport report = report_of(radio.stop(SIGTERM));
    EXPECT_EQ(other.exit_status, 1) << how_it_ended(other);
    EXPECT_EQ(other.out, "");
    const std::string id = report.log.empty() ? "" : report.log.front();
    EXPECT_NE(other.err.find("\": a " + c.title + c.shared +
                             ", not a radio of the TS-440 family; set ZORVIK_COM1_RADIO=" +
                             c.model + "; nothing sent to the radio\n"),
              std::string::npos)
        << other.err;
    EXPECT_EQ(own.exit_status, 0) << how_it_ended(own) << "\n" << own.err;
    EXPECT_EQ(own.err, "");
    // The first run asked only "ID;"; the second asked it, sent its text
    // once, and read it back.
    ASSERT_GE(report.commands.size(), 4u) << report.output;
    EXPECT_EQ(report.commands[0], "ID;") << report.output;
    EXPECT_EQ(report.commands[1], "ID;") << report.output;
    EXPECT_EQ(times_in(report, "FA00014111510;"), 1) << report.output;
  }
}

// A busy radio ("?;" to its first commands) is asked again; a reply to the
// text ("?;", "E;", "O;", "N;") never sends the text again: the state read
// back decides, and unless it shows what was asked the reply is named.
TEST(ConfirmAgainstVirtualRadio, ABusyOrReplyingRadioIsNeverSentATextTwice) {
  const struct {
    std::vector<std::string> radio;
    std::string family;
    std::vector<std::string> args;
    std::string text;  // the command the radio must see once
    int status;
    std::string problem;  // after "not confirmed: "
  } cases[] = {
      {{"--busy", "3"}, "", {"1", "5", "14111.510"}, "FA00014111510;", 0, ""},
      {{"--busy", "1"}, "", {"1", "9"}, "UP;", 0, ""},
      {{"--model", "ts2000", "--busy", "2"}, "ts2000", {"1", "11"}, "LK11;", 0, ""},
      // Mode 9 is no TS-440 mode: refused in each of the words a radio has.
      {{}, "", {"1", "8", "9"}, "MD9;", 3, "the radio refused the command"},
      {{"--refusal", "E"},
       "",
       {"1", "8", "9"},
       "MD9;",
       3,
       "the radio answered \"E;\": communication error"},
      {{"--refusal", "O"},
       "",
       {"1", "8", "9"},
       "MD9;",
       3,
       "the radio answered \"O;\": not finished"},
      {{"--refusal", "N"},
       "",
       {"1", "8", "9"},
       "MD9;",
       3,
       "the radio answered \"N;\": the command's values are not valid"},
      // A TS-480 answers "?;" to RX while it receives: it is where it was asked to be.
      {{"--model", "ts480"}, "ts480", {"1", "2"}, "RX;", 0, ""},
      // Busy throughout: the identity is asked again within its bound, and
      // the text, refused too, is sent once; an identity shows no state, so
      // the refusal stands.
      {{"--busy", "100"}, "", {"1", "1"}, "VR;", 3, "the radio refused the command"},
      // A deaf radio ignores the lock: the TS-2000 reads it back.
      {{"--model", "ts2000", "--deaf"},
       "ts2000",
       {"1", "11"},
       "LK11;",
       3,
       "the dial lock is off, not on"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.args) + " against " + words_of(c.radio, "zorvik-radio"));
    RadioProcess radio(c.radio);
    ASSERT_TRUE(radio.started());
    const ChildResult run = confirmed_on(radio, c.args, c.family);
    const RadioReport report = report_of(radio.stop(SIGTERM));
    EXPECT_EQ(run.exit_status, c.status) << how_it_ended(run) << "\n" << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find("): not confirmed: " + c.problem + "\n"), std::string::npos)
          << run.err;
    }
    EXPECT_EQ(times_in(report, c.text), 1) << report.output;
  }
}

// With frames pushed every 100 ms (auto information) and answers 150 ms
// late, pushed frames come between the queries and their answers: only
// answers are judged, and each frame is passed over as it comes, so the
// run takes its exchanges' time (printed; the bound is a generous one).
TEST(ConfirmAgainstVirtualRadio, PushedFramesArePassedOverAsTheyCome) {
  const std::vector<std::string> pushing = {"--auto-info", "--push-every", "100", "--answer-delay",
                                            "150"};
  const auto with = [&](std::vector<std::string> words) {
    words.insert(words.end(), pushing.begin(), pushing.end());
    return words;
  };
  const struct {
    std::vector<std::string> radio;
    std::string family;
    int status;
  } cases[] = {
      {with({}), "", 0},
      {with({"--model", "ts2000"}), "ts2000", 0},
      {with({"--model", "ts2000", "--deaf"}), "ts2000", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.radio, "zorvik-radio"));
    RadioProcess radio(c.radio);
    ASSERT_TRUE(radio.started());
    for (int i = 0; i < 3; ++i) {
      usleep(37 * 1000);  // another phase of the pushes each time
      const long long start = now_ms();
      const ChildResult run = confirmed_on(radio, {"1", "5", "14111.510"}, c.family);
      const long long took = now_ms() - start;
      std::cout << "  zorvik 1 5 14111.510 against " << words_of(c.radio, "zorvik-radio")
                << ": status " << run.exit_status << " after " << took << " ms\n";
      EXPECT_EQ(run.exit_status, c.status) << how_it_ended(run) << "\n" << run.err;
      if (c.status != 0) {
        EXPECT_NE(run.err.find("VFO A is on 14000.000 kHz, not 14111.510 kHz"), std::string::npos)
            << run.err;
      }
      // The query after the text is answered 300 ms after the run began
      // (its identity's answer 150 ms late, then its own): a run that
      // ended sooner judged a pushed frame.
      EXPECT_GE(took, 300);
      EXPECT_LT(took, 5000);
    }
    radio.stop(SIGTERM);
  }
}

}  // namespace
}  // namespace zorvik::test_support
