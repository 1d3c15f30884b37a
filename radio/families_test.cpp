// Each later model's texts and answers, against the facts model.cpp cites:
// what it takes, what it answers, what it lacks, and its IF frame beside
// the frames captured from real radios.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio/model.h"
#include "radio/responder.h"
#include "radio/transceiver.h"

namespace zorvik::radio {
namespace {

using Commands = std::vector<std::string>;

// An unknown name fails the running test but does not stop it: the default model stands in, so the
// returned reference is valid and the other rows of a table still run. The ASSERT macros cannot be
// used here, as they need a function that returns void.
const Model& model_named(const std::string& name) {
  const Model* model = find_model(name);
  EXPECT_NE(model, nullptr) << name;
  return model != nullptr ? *model : default_model();
}

// Starts from a fresh RadioState and applies the commands in order, each to what the one before it
// left. The replies are dropped, so a set-up command may also be one that answers.
RadioState state_after(const Model& model, const Commands& commands) {
  RadioState state;
  for (const std::string& command : commands) {
    const Outcome outcome = apply_command(state, model, command);
    // A refused set-up command would leave the radio in another state than the row means to test,
    // so it is reported by itself. The check is not fatal: the remaining commands are still
    // applied and the state is returned.
    EXPECT_NE(outcome.verdict, Verdict::refused)
        << model.name << " set-up command " << command << ": " << outcome.effect;
  }
  return state;
}

// Matches a whole line, not a part of one: "lock: on" is not found in "dial lock: on", nor
// "selected channel: 12" in "selected channel: 123". The break put before the text lets its first
// line match too. The last line matches only if the text ends in a line break.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// One row: `before` brings a fresh radio of `model` into position, then `command` is the one under
// test. With `lines` empty the state afterwards is not checked, just the reply and the verdict.
struct Case {
  std::string model;
  Commands before;
  std::string command;
  std::string reply;               // what it answers: "" for a setting, "?;" refused
  std::vector<std::string> lines;  // in the state's description afterwards
};

// Rows without set-up rely on how RadioState starts: VFO A selected at 14000.000 kHz, USB, split
// off. A refused row often lists the line that must not have changed, such as the VFO A frequency
// after "UP" on a locked dial. Steps multiply: on the TS-890 in mode 4, "UP03" is three steps of
// 10 kHz, so 14000.000 becomes 14030.000 kHz, while in mode 3 one "DN" takes off 0.5 kHz and gives
// 13999.500.
const Case cases[] = {
    // Identity, each family's number.
    {"ts450", {}, "ID", "ID010;", {}},
    {"ts570", {}, "ID", "ID018;", {}},
    {"ts2000", {}, "ID", "ID019;", {}},
    {"ts480", {}, "ID", "ID020;", {}},
    {"ts590", {}, "ID", "ID021;", {}},
    {"ts890", {}, "ID", "ID024;", {}},
    {"ts990", {}, "ID", "ID022;", {}},
    // VFO and memory selection: FR/FT, CB; FN only on the TS-440.
    {"ts450", {}, "FR1", "", {"function: VFO B"}},
    {"ts450", {}, "FR2", "", {"function: memory"}},
    {"ts450", {"FR1"}, "FR", "FR1;", {}},
    {"ts450", {}, "FN1", "?;", {"function: VFO A"}},
    {"ts480", {}, "FR2", "?;", {"function: VFO A"}},  // A and B only
    {"ts890", {}, "FR2", "?;", {"function: VFO A"}},
    {"ts990", {}, "FR1", "?;", {"function: VFO A"}},
    {"ts990", {}, "CB1", "", {"function: VFO B"}},
    {"ts990", {"CB1"}, "CB", "CB1;", {}},
    // Split: FT naming the other VFO, FR ending it; TB on the TS-990; SP on
    // the TS-440 only, and the TS-890's split setting.
    {"ts590", {}, "FT1", "", {"split: on"}},
    {"ts590", {"FR1"}, "FT0", "", {"split: on"}},
    {"ts590", {"FT1"}, "FT1", "", {"split: on"}},
    {"ts590", {"FT1"}, "FR0", "", {"split: off"}},
    {"ts590", {"FT1"}, "FT", "FT1;", {}},
    {"ts2000", {}, "SP1", "?;", {"split: off"}},
    {"ts990", {}, "TB1", "", {"split: on"}},
    {"ts990", {"TB1"}, "TB", "TB1;", {}},
    {"ts890", {"SP1"}, "SP0", "", {"split: on"}},
    {"ts890", {"SP1", "SP2"}, "SP0", "", {"split: off"}},
    {"ts890", {}, "SP1", "", {"split: off", "split setting: in progress"}},
    // Modes: each family's set, hex above 9, OM on the TS-990, SF and DA.
    {"ts570", {}, "MD7", "?;", {"mode: USB"}},
    {"ts480", {}, "MD9", "", {"mode: FSK-R"}},
    {"ts890", {}, "MDD", "", {"mode: USB-D"}},
    {"ts890", {"MDA"}, "MD", "MDA;", {}},
    {"ts890", {}, "MD8", "?;", {"mode: USB"}},
    {"ts990", {}, "MD1", "?;", {"mode: USB"}},
    {"ts990", {}, "OM0H", "", {"mode: USB-D2"}},
    {"ts990", {}, "OM1C", "", {"mode: LSB-D"}},  // the receiver digit is not heeded
    {"ts990", {"OM0M"}, "OM1", "OM1M;", {}},
    {"ts990", {}, "OM0A", "?;", {"mode: USB"}},
    {"ts890", {}, "SF1000070740003", "", {"VFO B: 7074.000 kHz", "mode: CW"}},
    {"ts890", {"MDC"}, "SF0", "SF000014000000C;", {}},
    {"ts590", {}, "DA1", "", {"data mode: on"}},
    {"ts590", {"DA1"}, "DA", "DA1;", {}},
    {"ts2000", {}, "DA1", "?;", {}},
    // Dial: 10 Hz; the TS-890 by the mode's step; none on the TS-990.
    {"ts2000", {}, "UP", "", {"VFO A: 14000.010 kHz"}},
    {"ts890", {}, "UP", "", {"VFO A: 14001.000 kHz"}},  // USB: 1 kHz
    {"ts890", {"MD3"}, "DN", "", {"VFO A: 13999.500 kHz"}},
    {"ts890", {"MD4"}, "UP03", "", {"VFO A: 14030.000 kHz"}},
    {"ts890", {}, "UP100", "?;", {"VFO A: 14000.000 kHz"}},
    {"ts990", {}, "UP", "?;", {"VFO A: 14000.000 kHz"}},
    // Lock: one digit, two digits, none.
    {"ts450", {}, "LK1", "", {"dial lock: on"}},
    {"ts2000", {}, "LK11", "", {"dial lock: on", "second lock: on"}},
    {"ts2000", {}, "LK1", "?;", {"dial lock: off"}},
    {"ts590", {"LK10"}, "LK", "LK10;", {}},
    {"ts590", {"LK10"}, "UP", "?;", {"VFO A: 14000.000 kHz"}},
    {"ts890", {}, "LK1", "?;", {"dial lock: off"}},
    {"ts990", {}, "LK00", "?;", {}},
    // RIT and XIT, their reads, and the offset's forms.
    {"ts480", {"RT1"}, "RT", "RT1;", {}},
    {"ts480", {}, "RU00250", "", {"RIT/XIT offset: +0.250 kHz"}},
    {"ts480", {}, "RU", "", {"RIT/XIT offset: +0.010 kHz"}},
    {"ts480", {"RD09999"}, "RD", "?;", {"RIT/XIT offset: -9.999 kHz"}},
    {"ts2000", {"RD16110"}, "RD04000", "?;", {"RIT/XIT offset: -16.110 kHz"}},
    {"ts450", {}, "RU00250", "?;", {"RIT/XIT offset: +0.000 kHz"}},
    {"ts2000", {"RU00100"}, "RC", "?;", {"RIT/XIT offset: +0.100 kHz"}},  // RIT and XIT off
    {"ts2000", {"RU00100", "XT1"}, "RC", "", {"RIT/XIT offset: +0.000 kHz"}},
    {"ts450", {"RU"}, "RC", "", {"RIT/XIT offset: +0.000 kHz"}},
    {"ts890", {"RD00120"}, "RF", "RF10120;", {}},
    {"ts990", {}, "RT1", "?;", {"RIT: off"}},
    // Scan.
    {"ts590", {}, "SC1", "", {"scan: on"}},
    {"ts990", {}, "SC01", "", {"scan: on"}},
    {"ts990", {}, "SC1", "?;", {"scan: off"}},
    // The tuner: AT on the TS-440 only; AC in each family's form.
    {"ts2000", {}, "AT1", "?;", {"tuner: not started"}},
    {"ts450", {}, "AC110", "?;", {}},
    {"ts570", {}, "AC 10", "", {"tuner in line: on"}},
    {"ts570", {"AC 10"}, "AC", "AC 10;", {}},
    {"ts570", {}, "AC111", "?;", {"tuner: not started"}},
    {"ts2000", {}, "AC110", "", {"tuner in line: on"}},
    {"ts2000", {"AC110"}, "AC100", "", {"tuner: not started"}},
    {"ts2000", {"AC100"}, "AC", "AC100;", {"receiving through the tuner: on"}},
    {"ts2000", {}, "AC111", "", {"tuner: started 1 time(s), tuned at 14000.000 kHz"}},
    {"ts590", {"AC110"}, "AC000", "", {"tuner: not started"}},
    {"ts590", {"AC110"}, "AC100", "?;", {"tuner in line: on"}},
    {"ts890", {"AC110"}, "AC", "AC110;", {}},
    {"ts990", {}, "AC111", "", {"tuner: started 1 time(s), tuned at 14000.000 kHz"}},
    {"ts990", {}, "AC110", "?;", {}},
    // Transmit and receive.
    {"ts480", {}, "TX1", "", {"transmitting: yes"}},
    {"ts480", {}, "RX", "?;", {"transmitting: no"}},  // #338
    {"ts2000", {}, "TX0", "", {"transmitting: no"}},  // #2093
    {"ts2000", {"TX"}, "TX", "?;", {"transmitting: yes"}},
    {"ts2000", {}, "RX", "", {"transmitting: no"}},
    {"ts450", {}, "TX1", "?;", {"transmitting: no"}},
    {"ts890", {}, "TX2", "", {"transmitting: yes"}},
    {"ts590", {}, "TX2", "?;", {"transmitting: no"}},
    {"ts590", {}, "FA00060000000", "?;", {"VFO A: 14000.000 kHz"}},
    {"ts590", {"FA00050100000"}, "TX", "", {"transmitting: yes"}},  // six metres
    // Voice.
    {"ts450", {}, "VR", "", {}},
    {"ts2000", {}, "VR", "?;", {}},
    {"ts2000", {}, "PB3", "", {"voice: playing channel 3"}},
    {"ts2000", {}, "PB4", "?;", {}},
    {"ts590", {"PB4"}, "PB0", "", {}},
    {"ts890", {"PB01"}, "PB165", "", {"voice: playing channel 6"}},
    {"ts990", {"PB01", "PB125"}, "PB120", "", {}},
    {"ts890", {}, "PB1", "?;", {}},
    // Auto information: AI2 on the TS-990, no query on the TS-450.
    {"ts990", {}, "AI2", "", {"auto information: on"}},
    {"ts990", {}, "AI1", "?;", {"auto information: off"}},
    {"ts990", {"AI2"}, "AI", "AI2;", {}},
    {"ts450", {}, "AI", "?;", {}},
    {"ts450", {}, "AI1", "", {"auto information: on"}},
    // Memory: MC with a bank or hundreds digit, MN, none; MW and MR forms.
    {"ts590", {}, "MC 45", "", {"selected channel: 45"}},
    {"ts590", {"MC 45"}, "MC", "MC045;", {}},
    {"ts2000", {}, "MC299", "", {"selected channel: 299"}},
    {"ts2000", {"MC 07"}, "MC", "MC 07;", {}},
    {"ts590", {}, "MC100", "?;", {"selected channel: 00"}},
    {"ts480", {}, "MC 05", "?;", {}},
    {"ts890", {}, "MC 05", "?;", {}},
    {"ts990", {}, "MN0123", "", {"selected channel: 123", "function: memory"}},
    {"ts990", {"MN0007"}, "MN1", "MN1007;", {}},
    {"ts990", {}, "MN0300", "?;", {"selected channel: 00"}},
    {"ts450", {}, "MW0 050001407400020000 ", "", {"channel 05: 14074.000 kHz USB"}},
    {"ts450", {"MW0 050001407400020000 "}, "MR0 05", "MR0 050001407400020000 ;", {}},
    {"ts450", {}, "MW0 050001407400020    ", "?;", {}},  // the TS-440's form
    {"ts2000",
     {},
     "MW012300007074000300000000000000000000000NAME",
     "",
     {"channel 123: 7074.000 kHz CW"}},
    {"ts2000",
     {"MW000700007074000300000000000000000000000"},
     "MR0 07",
     "MR0 07000070740003" + std::string(23, '0') + ";",
     {}},
    {"ts590", {}, "MW0 050001407400020000 ", "?;", {}},
    // Power and firmware, as Hamlib asks them on opening.
    {"ts2000", {}, "PS", "PS1;", {}},
    {"ts590", {}, "FV", "FV1.07;", {}},
    {"ts2000", {}, "SA", "SA0;", {}},
    {"ts570", {"MD3"}, "FW", "FW0500;", {"mode: CW"}},
};

TEST(Families, EachModelTakesItsOwnTextsAndRefusesWhatItLacks) {
  // Each row has its own state, so rows can be added, removed or reordered without touching the
  // others.
  for (const Case& c : cases) {
    // Names the row in every failure below, including those reported inside `model_named` and
    // `state_after`.
    SCOPED_TRACE(c.model + ": " + c.command);
    const Model& model = model_named(c.model);
    RadioState state = state_after(model, c.before);
    const Outcome outcome = apply_command(state, model, c.command);
    EXPECT_EQ(outcome.reply, c.reply) << outcome.effect;
    // Checks both directions: a refusal must answer "?;", and whatever answers otherwise must not
    // be counted as refused. An empty reply therefore has to come from a command that was taken,
    // not from one refused in silence.
    EXPECT_EQ(outcome.verdict == Verdict::refused, c.reply == "?;") << outcome.effect;
    // Described after the command whether it was taken or refused, which is how the "?;" rows show
    // that a refusal left the state alone.
    const std::string described = describe(state);
    for (const std::string& line : c.lines) EXPECT_TRUE(has_line(described, line)) << described;
  }
}

// The TS-450 has no PS command: Hamlib finds it times out.
TEST(Families, TheTs450GivesNoAnswerToPs) {
  RadioState state;
  const Model& model = model_named("ts450");
  const Outcome outcome = apply_command(state, model, "PS");
  // Only the reply is checked. As a row of `cases` with an empty reply, this would also require
  // that the verdict is not a refusal.
  EXPECT_EQ(outcome.reply, "");
}

// Compares the whole answer to IF, position by position. In the first frame, "IF" is followed by
// 00050130000 (the frequency in Hz), 0000 (the step), -16110 (the offset), 1 and 0 (RIT on, XIT
// off), a blank and 00 (the channel), 0 (receiving) and 2 (USB). In the last frame the channel
// field reads 299 and the digit after the mode is 2, for memory, which FR2 selected.
TEST(Families, StatusFramesMatchTheFramesCapturedFromRealRadios) {
  const struct {
    std::string model;
    Commands before;
    std::string frame;
    std::string source;
  } frames[] = {
      // A TS-2000's own frame: 50.13 MHz, RIT on at -16110 Hz, USB.
      {"ts2000",
       {"FA00050130000", "RD16110", "RT1"},
       "IF000501300000000-1611010 00020000000;",
       "Hamlib issue 342"},
      // Split on, USB, 14.074 MHz; the step field reads 0000 here.
      {"ts590",
       {"FA00014074000", "FT1"},
       "IF000140740000000+0000000000020010000;",
       "Hamlib issue 341 (with its 1000 step as 0000)"},
      {"ts890", {"FA00014074000"}, "IF00014074000      000000000020000000;", "simts890.c:224-238"},
      {"ts890",
       {"FA00007074000", "RD00120", "RT1", "MDD"},
       "IF00007074000     -0120100000D0000000;",
       "simts890.c:224-238"},
      {"ts990",
       {"FA00014074000", "OM0D"},
       "IF000140740000000+00000000000D0000000;",
       "simts990.c:103"},
      {"ts2000",
       {"MC299", "FR2"},
       "IF000000000000000+0000000299022000000;",
       "the bank as hundreds"},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.model + " as " + f.source);
    const Model& model = model_named(f.model);
    RadioState state = state_after(model, f.before);
    const Outcome outcome = apply_command(state, model, "IF");
    EXPECT_EQ(outcome.reply, f.frame);
    // Counts "IF" and the closing ";" as well. Since the frames are typed by hand, this also
    // catches an expected frame that has lost or gained a character, notably among the blanks some
    // models send in place of digits.
    EXPECT_EQ(outcome.reply.size(), 38u);
  }
}

TEST(Families, ADeafRadioAnswersButCarriesOutNothing) {
  const Model& model = model_named("ts890");
  // One state serves all the calls, so anything a deaf radio did carry out would show in the later
  // IF answer or in the comparison at the end.
  RadioState state;
  Conduct deaf;
  deaf.deaf = true;
  EXPECT_EQ(respond(state, model, {"FR1", false}, deaf).sent, "");
  EXPECT_EQ(respond(state, model, {"FA00007000000", false}, deaf).sent, "");
  // A read is still answered, and from the unchanged state: the frame gives 00014000000, not the
  // 00007000000 that the FA command before it asked for.
  EXPECT_EQ(respond(state, model, {"IF", false}, deaf).sent,
            "IF00014000000      000000000020000000;");
  // Being deaf does not hide a refusal: a command the model lacks gets its "?;" where a known
  // setting gets no answer.
  EXPECT_EQ(respond(state, model, {"LK1", false}, deaf).sent, "?;");  // lacks it still
  // Nothing is sent for a setting that was ignored, so the log is where the difference between
  // taken and carried out can be seen.
  const Response response = respond(state, model, {"UP", false}, deaf);
  EXPECT_NE(response.log.find("deaf: taken, not carried out"), std::string::npos) << response.log;
  EXPECT_TRUE(state == RadioState{});
}

TEST(Families, ARefusalIsAnsweredAsSetUp) {
  const Model& model = model_named("ts2000");
  // The empty string stands for a radio that refuses without sending anything.
  for (const std::string refusal : {"?;", "E;", "O;", "N;", ""}) {
    RadioState state;
    Conduct conduct;
    conduct.refusal = refusal;
    // SP1 serves as the refused command because the TS-2000 lacks it, as its row in `cases` shows.
    EXPECT_EQ(respond(state, model, {"SP1", false}, conduct).sent, refusal);
    // The chosen refusal text must not leak into the answer to a command the model does take.
    EXPECT_EQ(respond(state, model, {"ID", false}, conduct).sent, "ID019;");
  }
}

TEST(Families, LaterModelsPushTheFramesOfWhatChanged) {
  const Model& model = model_named("ts2000");
  // The state carries on from call to call, so the order of the calls matters: later frames
  // contain what earlier commands set.
  RadioState state;
  // Set directly, not by an AI command, so the test does not depend on a model's form of that
  // command.
  state.auto_information = true;
  const Conduct conduct;
  EXPECT_EQ(respond(state, model, {"FA00007050000", false}, conduct).sent, "FA00007050000;");
  EXPECT_EQ(respond(state, model, {"MD1", false}, conduct).sent, "MD1;");
  // Changing the VFO pushes a whole IF frame instead of an echo of FR. It shows VFO B's own
  // 00007000000, as the FA command above moved VFO A alone, then mode 1 from the MD1 before it,
  // then 1 for VFO B.
  EXPECT_EQ(respond(state, model, {"FR1", false}, conduct).sent,
            "IF000070000000000+0000000 00011000000;");
  // With auto information on, a refused command still gets just its refusal: nothing changed, so
  // no frame is pushed along with it.
  EXPECT_EQ(respond(state, model, {"SF0000070000001", false}, conduct).sent, "?;");
  const Model& ts990 = model_named("ts990");
  // The same state is handed to another model, with auto information still on. The mode was left
  // at 1, so OM03 is a real change, and it is pushed in the TS-990's OM form rather than as MD.
  EXPECT_EQ(respond(state, ts990, {"OM03", false}, conduct).sent, "OM03;");
}

}  // namespace
}  // namespace zorvik::radio
