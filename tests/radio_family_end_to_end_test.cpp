// The built zorvik with ZORVIK_COM1_RADIO set, on a pseudo-terminal: each
// family's text reaches the radio, a command the family lacks sends nothing,
// an unknown family is refused, and with ZORVIK_CONFIRM=1 or --status the
// radio's answers are read as its family reports them. The answers are
// fixtures from the sources (tests/real_frames.h, Hamlib's drivers), given
// by a radio of the test's own that answers each query with a set text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "radio_process.h"
#include "real_frames.h"

namespace zorvik::test_support {
namespace {

// A radio that answers each query (its name: "ID", "IF", "LK", "AC", "FA")
// with a set answer, takes every other command in silence, and keeps
// everything it was sent. Given a `turn` command, it answers with `later`
// once it has been sent that command.
class ScriptedRadio {
 public:
  explicit ScriptedRadio(std::map<std::string, std::string> answers, std::string turn = "",
                         std::map<std::string, std::string> later = {})
      : answers_(std::move(answers)), turn_(std::move(turn)), later_(std::move(later)) {
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedRadio() {
    stop_ = true;
    thread_.join();
  }
  ScriptedRadio(const ScriptedRadio&) = delete;
  ScriptedRadio& operator=(const ScriptedRadio&) = delete;

  const std::string& path() const { return pty_.path(); }
  // Everything it was sent, once nothing more has come for `quiet_ms`.
  std::string received(int quiet_ms = 200) {
    std::string seen = copy();
    for (int quiet = 0; quiet < quiet_ms; quiet += 10) {
      usleep(10'000);
      if (std::string now = copy(); now != seen) {
        seen = std::move(now);
        quiet = 0;
      }
    }
    return seen;
  }

 private:
  std::string copy() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

  void serve() {
    std::string pending;
    while (!stop_) {
      const std::string bytes = pty_.read_some(20);
      if (bytes.empty()) continue;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        received_ += bytes;
      }
      for (const std::string& command : complete_commands(pending, bytes)) {
        if (!turn_.empty() && command == turn_) answers_ = later_;
        const auto answer = answers_.find(command);
        if (answer != answers_.end()) pty_.send(answer->second);
      }
    }
  }

  PseudoTerminal pty_;
  std::map<std::string, std::string> answers_;
  const std::string turn_;
  const std::map<std::string, std::string> later_;
  std::mutex mutex_;
  std::string received_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

ChildResult zorvik_with(const std::string& device, const std::vector<std::string>& args,
                        const std::string& radio, bool confirm = false) {
  ChildOptions options;
  options.args = args;
  options.environment = {{"ZORVIK_COM1", device}};
  if (!radio.empty()) options.environment.push_back({"ZORVIK_COM1_RADIO", radio});
  if (confirm) options.environment.push_back({"ZORVIK_CONFIRM", "1"});
  return run_child(zorvik_binary(), options);
}

std::string words_of(const std::string& radio, const std::vector<std::string>& args) {
  std::string words = "ZORVIK_COM1_RADIO=" + radio + " zorvik";
  for (const std::string& a : args) words += " " + a;
  return words;
}

// The texts from Hamlib's drivers (commit 8319dc5d5) for a command of each
// family; unset and ts440 are the TS-440's texts.
TEST(RadioFamilyEndToEnd, EachFamilysTextReachesTheRadio) {
  const struct {
    const char* radio;
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {"", {"1", "20"}, ";FN0;SP1;"},
      {"ts440",
       {"1", "13", "9", "14111.510", "1"},
       ";FN0;MW0 0900014111510"
       "10    ;FN2;MC009;"},
      {"ts450", {"1", "20"}, ";FR0;FT1;"},         // kenwood.c:1615-1628
      {"ts450", {"1", "1"}, ";VR;"},               // kenwood.c:6117
      {"ts570", {"1", "26", "5"}, ";FR2;MC 05;"},  // kenwood.c:1405, 5794
      {"ts2000", {"1", "11"}, ";LK11;"},           // ts2000.c:340-341
      {"ts2000", {"1", "18"}, ";RD;"},             // ts2000.txt:162
      {"ts480", {"1", "17"}, ";RU00010;"},         // ts480.c:823
      {"ts590", {"1", "36"}, ";AC111;"},           // kenwood.c:5739
      {"ts590", {"1", "12"}, ";LK00;"},            // ts590.c:476
      {"ts890", {"1", "8", "13"}, ";MDD;"},        // kenwood.c:2552-2559
      {"ts890", {"1", "5", "-7050"}, ";FA00007050000;AC111;"},
      {"ts990", {"1", "6"}, ";CB1;"},            // kenwood.c:1527
      {"ts990", {"1", "8", "3"}, ";OM03;"},      // kenwood.c:2614
      {"ts990", {"1", "26", "45"}, ";MN0045;"},  // kenwood.c:5785
      {"TS990", {"1", "23"}, ";SC00;"},          // kenwood.c:2377; any case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.radio, c.args));
    PseudoTerminal radio;
    const ChildResult run = zorvik_with(radio.path(), c.args, c.radio);
    EXPECT_EQ(run.exit_status, 0) << how_it_ended(run) << run.err;
    EXPECT_EQ(run.out, std::string("Command sent to radio = ") + c.text);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(radio.received(), c.text);
  }
}

TEST(RadioFamilyEndToEnd, WhatTheFamilyLacksOrAnUnknownFamilySendsNothing) {
  const struct {
    const char* radio;
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {"ts480",
       {"1", "14"},
       "zorvik: the TS-480 family (TS-480) has no SELECT MEMORY command; nothing sent to the "
       "radio\n"},
      {"ts990",
       {"1", "9"},
       "zorvik: the TS-990 family (TS-990S) has no DIAL UP 10hz command; nothing sent to the "
       "radio\n"},
      {"ts570",
       {"1", "7", "-7050"},
       "zorvik: the TS-570 family (TS-570D, TS-570S, TS-870S) has no tuner command (TUNE "
       "ANTENNA), which a negative frequency asks for; nothing sent to the radio\n"},
      {"ts590",
       {"1", "26", "100"},
       "zorvik: channel 100 is not a channel number (0 to 99); nothing sent to the radio\n"},
      {"ts999",
       {"1", "2"},
       "zorvik: ZORVIK_COM1_RADIO=ts999 is not a radio family: give one of ts440, ts450, "
       "ts570, ts2000, ts480, ts590, ts890, ts990 or auto; nothing sent to the radio\n"},
      {"", {"1", "2"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.radio, c.args));
    PseudoTerminal radio;
    ChildOptions options;
    options.args = c.args;
    options.environment = {{"ZORVIK_COM1", radio.path()}, {"ZORVIK_COM1_RADIO", c.radio}};
    const ChildResult run = run_child(zorvik_binary(), options);
    if (std::string(c.radio).empty()) {
      // Set but empty names no family either.
      EXPECT_EQ(run.exit_status, 1) << how_it_ended(run);
      EXPECT_NE(run.err.find("ZORVIK_COM1_RADIO= is not a radio family"), std::string::npos);
    } else {
      EXPECT_EQ(run.exit_status, 1) << how_it_ended(run);
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(radio.received(), "");
  }
}

// Confirmed as the family reads its radio: the IF answer in the later
// layout, LK and AC where the family has them.
TEST(RadioFamilyEndToEnd, AConfirmationReadsTheFamilysAnswers) {
  const std::string ts2000_rit_on = later_real_frames[0].frame;  // Hamlib issue 342
  const std::string qdx_short = later_real_frames[4].frame;      // Hamlib issue 1196
  const std::string ts890_sim = later_real_frames[3].frame;      // simts890.c:224-238
  const struct {
    const char* radio;
    std::vector<std::string> args;
    std::map<std::string, std::string> answers;
    int status;
    const char* problem;  // after "not confirmed: "
  } cases[] = {
      {"ts2000", {"1", "15"}, {{"IF", ts2000_rit_on}}, 0, ""},
      {"ts2000", {"1", "16"}, {{"IF", ts2000_rit_on}}, 3, "RIT is on, not off"},
      {"ts440", {"1", "2"}, {{"IF", qdx_short}}, 0, ""},
      {"ts890", {"1", "8", "12"}, {{"IF", ts890_sim}}, 0, ""},
      {"ts890", {"1", "8", "2"}, {{"IF", ts890_sim}}, 3, "the radio reports mode LSB-D, not USB"},
      {"ts2000", {"1", "11"}, {{"LK", "LK11;"}}, 0, ""},
      {"ts590", {"1", "11"}, {{"LK", "LK01;"}}, 3, "the dial lock is off, not on"},
      {"ts480", {"1", "36"}, {{"AC", "AC111;"}}, 0, ""},
      {"ts480", {"1", "36"}, {{"AC", "AC100;"}}, 3, "the tuner is off, not on"},
      {"ts440", {"1", "1"}, {{"ID", "E;"}}, 3, "the radio answered \"E;\": communication error"},
      {"ts990", {"1", "6"}, {{"CB", "CB0;"}}, 3, "the radio is on VFO A, not VFO B"},
      {"ts990", {"1", "8", "12"}, {{"OM0", "OM0C;"}}, 0, ""},
      {"ts990",
       {"1", "26", "45"},
       {{"MN0", "MN0009;"}},
       3,
       "the radio is on memory channel 09, not 45"},
      {"ts590",
       {"1", "2"},
       {{"IF", "N;"}},
       3,
       "the radio answered \"N;\": the command's values are not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.radio, c.args));
    ScriptedRadio radio(c.answers);
    const ChildResult run = zorvik_with(radio.path(), c.args, c.radio, true);
    EXPECT_EQ(run.exit_status, c.status) << how_it_ended(run) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err, "zorvik: COM1 (" + radio.path() + "): not confirmed: " + c.problem + "\n");
    }
  }
}

// A step (dial up, RIT down) is measured from the state before the text: a
// radio that answers "?;" to every asking of it, takes the step in silence
// without making it and then tells its state has confirmed nothing.
TEST(RadioFamilyEndToEnd, AStepWithNoStateBeforeIsNotConfirmed) {
  const std::string state = ts440_frame(14'111'510);
  for (const auto& step :
       std::vector<std::pair<std::string, std::string>>{{"9", "UP"}, {"18", "RD"}}) {
    SCOPED_TRACE("zorvik 1 " + step.first);
    ScriptedRadio radio({{"ID", "ID004;"}, {"IF", "?;"}}, step.second,
                        {{"ID", "ID004;"}, {"IF", state}});
    const ChildResult run = zorvik_with(radio.path(), {"1", step.first}, "ts440", true);
    EXPECT_EQ(run.exit_status, 3) << how_it_ended(run) << run.err;
    EXPECT_EQ(run.err, "zorvik: COM1 (" + radio.path() +
                           "): not confirmed: the radio would not tell its state before the "
                           "text (it answered \"?;\": refused, or busy), so the step cannot be "
                           "measured\n");
    EXPECT_NE(radio.received().find(";" + step.second + ";"), std::string::npos);
  }
}

TEST(RadioFamilyEndToEnd, StatusNamesWhatTheFamilyReportsAndRefusesTheRest) {
  const struct {
    const char* radio;
    std::string frame;
    int status;
    const char* lines;
  } cases[] = {
      {"ts2000", later_real_frames[0].frame, 0,
       "frequency_hz=50130000\nmode=USB\nfunction=vfo_a\nchannel=0\ntransmitting=0\nrit=1\n"
       "xit=0\noffset_hz=-16110\nsplit=0\nscan=0\n"},
      {"ts590", later_real_frames[2].frame, 0,
       "frequency_hz=10136000\nmode=FSK-R\nfunction=vfo_a\nchannel=0\ntransmitting=0\nrit=0\n"
       "xit=0\noffset_hz=0\nsplit=0\nscan=0\n"},
      {"ts890", later_real_frames[3].frame, 0,
       "frequency_hz=14074000\nmode=LSB-D\nfunction=vfo_a\nchannel=0\ntransmitting=0\nrit=1\n"
       "xit=0\noffset_hz=120\nsplit=0\nscan=0\n"},
      // Mode 9 is no TS-440 mode, a function 3 no family's.
      {"ts440", later_real_frames[2].frame, 3, ""},
      {"ts2000", "IF00014074000     +00000000002300    ;", 3, ""},
      {"ts2000", unreadable_real_frames[1].frame, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.radio) + " answering " + c.frame);
    ScriptedRadio radio(std::map<std::string, std::string>{{"IF", c.frame}});
    const ChildResult run = zorvik_with(radio.path(), {"--status", "1"}, c.radio);
    EXPECT_EQ(run.exit_status, c.status) << how_it_ended(run) << run.err;
    EXPECT_EQ(run.out, c.lines);
    if (c.status == 3) {
      EXPECT_NE(run.err.find("is not a status zorvik can read"), std::string::npos) << run.err;
    }
  }
}

// A query the radio answers only with a short answer: the message names
// what the radio replied, by its meaning.
TEST(RadioFamilyEndToEnd, AQueryAnsweredShortlyIsNamedByTheAnswer) {
  const struct {
    std::vector<std::string> args;
    const char* radio;
    std::map<std::string, std::string> answers;
    const char* problem;  // after "COM1 (...): "
  } cases[] = {
      {{"--status", "1"},
       "ts440",
       {{"IF", "?;"}},
       "cannot read the status: the radio refused the query"},
      {{"--status", "1"},
       "ts440",
       {{"IF", "E;"}},
       "cannot read the status: the radio answered \"E;\": communication error"},
      {{"--status", "1"},
       "ts590",
       {{"IF", "O;"}},
       "cannot read the status: the radio answered \"O;\": not finished"},
      {{"--status", "1"},
       "ts590",
       {{"IF", "N;"}},
       "cannot read the status: the radio answered \"N;\": the command's values are not "
       "valid"},
      {{"1", "11"},
       "auto",
       {{"ID", "E;"}},
       "cannot ask the radio which it is: the radio answered \"E;\": communication error"},
      {{"1", "11"},
       "auto",
       {{"ID", "?;"}},
       "cannot ask the radio which it is: the radio refused the query"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(words_of(c.radio, c.args) + " answering " + c.answers.begin()->second);
    ScriptedRadio radio(c.answers);
    const ChildResult run = zorvik_with(radio.path(), c.args, c.radio);
    EXPECT_NE(run.exit_status, 0) << how_it_ended(run);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zorvik: COM1 (" + radio.path() + "): " + c.problem + "\n");
  }
}

// "auto": the radio's identity (kenwood.c:101-125) chooses the family
// before anything is sent; one no family has sends nothing.
TEST(RadioFamilyEndToEnd, AutoChoosesTheFamilyByTheRadiosIdentity) {
  const struct {
    const char* id;
    const char* text;  // sent after "ID;"
    const char* err;
  } cases[] = {
      {"ID004;", ";LK1;", ""},
      {"ID019;", ";LK11;", ""},
      {"ID 021;", ";LK10;", ""},
      {"ID010;", ";LK1;", ""},
      // An identity other radios answer too is named as such.
      {"ID017;", ";LK1;",
       "zorvik: warning: the radio answered \"ID017;\": the TS-570D and the Elecraft K2, K3 and "
       "KX3 answer 017; taken as ts570 (set ZORVIK_COM1_RADIO to choose)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ScriptedRadio radio(std::map<std::string, std::string>{{"ID", c.id}});
    const ChildResult run = zorvik_with(radio.path(), {"1", "11"}, "auto");
    EXPECT_EQ(run.exit_status, 0) << how_it_ended(run) << run.err;
    EXPECT_EQ(run.out, std::string("Command sent to radio = ") + c.text);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(radio.received(), std::string("ID;") + c.text);
  }
  {
    // Confirmed, the answer that chose the family stands for the radio's
    // identity before the text: "ID;" is asked once before it, and again
    // after it for the check.
    ScriptedRadio radio(std::map<std::string, std::string>{{"ID", "ID019;"}});
    const ChildResult run = zorvik_with(radio.path(), {"1", "0"}, "auto", true);
    EXPECT_EQ(run.exit_status, 0) << how_it_ended(run) << run.err;
    EXPECT_EQ(radio.received(), "ID;;;ID;");
  }
  ScriptedRadio unknown(std::map<std::string, std::string>{{"ID", "ID099;"}});
  const ChildResult run = zorvik_with(unknown.path(), {"1", "11"}, "auto");
  EXPECT_EQ(run.exit_status, 1) << how_it_ended(run);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "zorvik: the radio answered \"ID099;\", an identity zorvik knows no family for: set "
            "ZORVIK_COM1_RADIO to one of ts440, ts450, ts570, ts2000, ts480, ts590, ts890 or "
            "ts990; nothing sent to the radio\n");
  EXPECT_EQ(unknown.received(), "ID;");
}

}  // namespace
}  // namespace zorvik::test_support

namespace zorvik::test_support {
namespace {

// Against the virtual radio of each family (zorvik-radio --model NAME, built
// from the same public sources by its own code): every command the family
// has is confirmed when the radio carries it out, and not (3) when it only
// answers (--deaf) wherever the family can report the effect; what it lacks
// is refused (1) with nothing sent.
class FamilyAgainstVirtualRadio : public testing::TestWithParam<const char*> {};

struct FamilyRun {
  std::vector<std::string> args;
  bool changes;  // from the virtual radio's first state: a deaf radio shows it
};

// In an order in which each can be carried out after the one before (RIT
// clear while RIT is on, receive after transmit, the tuner on an amateur
// band).
const std::vector<FamilyRun>& family_runs() {
  static const std::vector<FamilyRun> runs = {
      {{"1", "0"}, false},
      {{"1", "1"}, false},
      {{"1", "3"}, true},
      {{"1", "2"}, false},
      {{"1", "6"}, true},
      {{"1", "4"}, false},
      {{"1", "5", "14123.450"}, true},
      {{"1", "7", "7123.450"}, true},
      {{"1", "8", "3"}, true},
      {{"1", "36"}, true},  // tuned on VFO A's amateur band
      {{"1", "9"}, true},
      {{"1", "10"}, true},
      {{"1", "11"}, true},
      {{"1", "12"}, false},
      {{"1", "13", "9", "14111.510", "1"}, true},
      {{"1", "14"}, true},
      {{"1", "15"}, true},
      {{"1", "17"}, true},
      {{"1", "18"}, true},
      {{"1", "19"}, false},
      {{"1", "16"}, false},
      {{"1", "24"}, true},
      {{"1", "25"}, false},
      {{"1", "20"}, true},
      {{"1", "21"}, false},
      {{"1", "22"}, true},
      {{"1", "23"}, false},
      {{"1", "26", "9"}, true},
      {{"1", "27"}, false},
      {{"1", "35"}, false},
  };
  return runs;
}

// Whether the family's confirmation reads the effect of `args` back, as
// its documentation says: the identity alone for what it cannot report.
bool reported(const std::string& family, const std::vector<std::string>& args) {
  const int number = std::stoi(args[1]);
  if (number == 0 || number == 1 || (number >= 27 && number <= 35)) return false;
  if (family == "ts990") {
    for (const int read : {4, 5, 6, 7, 8, 20, 21, 26}) {
      if (number == read) return true;
    }
    return false;
  }
  if (family == "ts440") return number != 11 && number != 12 && number != 36;
  return true;
}

TEST_P(FamilyAgainstVirtualRadio, EveryCommandIsConfirmedOrRefused) {
  const std::string family = GetParam();
  RadioProcess radio({"--model", family});
  RadioProcess deaf({"--model", family, "--deaf"});
  ASSERT_TRUE(radio.started());
  ASSERT_TRUE(deaf.started());
  // "auto" finds the family by the radio's own identity, and sends its text.
  const ChildResult automatic = zorvik_with(radio.link(), {"1", "6"}, "auto", true);
  const ChildResult named = zorvik_with(radio.link(), {"1", "6"}, family, true);
  EXPECT_EQ(automatic.exit_status, 0) << how_it_ended(automatic) << "\n" << automatic.err;
  EXPECT_EQ(automatic.out, named.out);
  for (const FamilyRun& run : family_runs()) {
    std::string words = "ZORVIK_COM1_RADIO=" + family + " zorvik";
    for (const std::string& a : run.args) words += " " + a;
    SCOPED_TRACE(words);
    const ChildResult done = zorvik_with(radio.link(), run.args, family, true);
    if (done.exit_status == 1) {
      // A command the family lacks: refused, and nothing sent.
      EXPECT_NE(done.err.find(" family ("), std::string::npos) << done.err;
      EXPECT_EQ(done.out, "");
      continue;
    }
    EXPECT_EQ(done.exit_status, 0) << how_it_ended(done) << "\n" << done.err;
    if (!run.changes || !reported(family, run.args)) continue;
    const ChildResult ignored = zorvik_with(deaf.link(), run.args, family, true);
    EXPECT_EQ(ignored.exit_status, 3) << how_it_ended(ignored) << "\n" << ignored.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyAgainstVirtualRadio,
                         testing::Values("ts440", "ts450", "ts570", "ts2000", "ts480", "ts590",
                                         "ts890", "ts990"));

}  // namespace
}  // namespace zorvik::test_support
