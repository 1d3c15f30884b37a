/*
 * Applies command texts to a radio state and checks the verdict, the reply and the state as
 * describe() prints it. Three tables divide the commands by outcome: carried out, refused and
 * answered. Every row builds its own starting state through state_after and then applies the one
 * command under test, so rows do not depend on their order. Refused and answered rows compare
 * describe() before and after, which makes that text the measure of whether anything changed.
 */
#include "radio/transceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::radio {
namespace {

using Commands = std::vector<std::string>;

// The state after `commands`, each of which must be taken.
RadioState state_after(const Commands& commands) {
  // The tables lean on what a new state holds: VFO A at 14000.000 kHz, VFO B at 7000.000 kHz, mode
  // 2 (USB), channel 00, and lock, RIT, XIT, scan and split off.
  RadioState state;
  for (const std::string& command : commands) {
    const Outcome outcome = apply_command(state, command);
    // A failed set-up command is reported and the rest still run: a fatal ASSERT cannot be used in
    // a function that returns a value.
    EXPECT_NE(outcome.verdict, Verdict::refused)
        << "set-up command " << command << ": " << outcome.effect;
  }
  return state;
}

Commands repeated(const std::string& command, int times) {
  // `times` must not be negative: the cast to an unsigned size would turn -1 into an enormous
  // count.
  return Commands(static_cast<std::size_t>(times), command);
}

bool has_line(const std::string& text, const std::string& line) {
  // The added line breaks make the match cover a whole line, the first included: "channel 09:
  // 14111.510 kHz LSB" is not found where that line goes on with a transmit frequency. A last line
  // without a break after it is not found either.
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(Transceiver, CarriesOutWellFormedCommands) {
  const struct {
    Commands before;
    std::string command;
    // Only the listed lines are looked for, in no set order, so a row also names what must stay,
    // as VFO A does after FB. VR lists none and is checked by its words.
    std::vector<std::string> lines;  // in the state's description afterwards
    std::string effect;              // the log's words; "" = not checked
  } cases[] = {
      {{}, "FA00014111510", {"VFO A: 14111.510 kHz"}, "VFO A = 14111.510 kHz"},
      {{}, "FB00007050000", {"VFO B: 7050.000 kHz", "VFO A: 14000.000 kHz"}, ""},
      {{}, "FA00000100000", {"VFO A: 100.000 kHz"}, ""},
      {{}, "FB00030000000", {"VFO B: 30000.000 kHz"}, ""},
      {{"LK1"}, "FA00003500000", {"VFO A: 3500.000 kHz"}, ""},  // the lock holds the knob only
      {{}, "FN1", {"function: VFO B"}, "function = VFO B 7000.000 kHz"},
      {{}, "FN2", {"function: memory", "selected channel: 00"}, ""},
      {{"FN2"}, "FN0", {"function: VFO A"}, ""},
      {{}, "MD1", {"mode: LSB"}, "mode = LSB"},
      {{}, "MD3", {"mode: CW"}, ""},
      {{}, "MD6", {"mode: FSK"}, ""},
      {{}, "UP", {"VFO A: 14000.010 kHz"}, ""},
      {{}, "DN", {"VFO A: 13999.990 kHz"}, ""},
      {{"FN1"}, "UP", {"VFO B: 7000.010 kHz", "VFO A: 14000.000 kHz"}, ""},
      {{"FN2", "MC099"}, "UP", {"selected channel: 00"}, ""},  // channels go round
      {{"FN2"}, "DN", {"selected channel: 99"}, ""},
      {{"LK1", "LK0"}, "UP", {"VFO A: 14000.010 kHz", "dial lock: off"}, ""},
      {{}, "LK1", {"dial lock: on"}, "dial locked"},
      {{}, "RT1", {"RIT: on"}, ""},
      {{"RT1"}, "RT0", {"RIT: off"}, ""},
      {{}, "XT1", {"XIT: on"}, ""},
      {{}, "RU", {"RIT/XIT offset: +0.010 kHz"}, ""},
      {{}, "RD", {"RIT/XIT offset: -0.010 kHz"}, ""},
      {repeated("RU", 126), "RU", {"RIT/XIT offset: +1.270 kHz"}, ""},
      {repeated("RD", 126), "RD", {"RIT/XIT offset: -1.270 kHz"}, ""},
      {{"RU", "RU"}, "RC", {"RIT/XIT offset: +0.000 kHz"}, ""},
      {{}, "SP1", {"split: on"}, "split on: receive on VFO A, transmit on VFO B"},
      {{"SP1"}, "SP0", {"split: off"}, ""},
      {{}, "SC1", {"scan: on"}, ""},
      {{}, "AT1", {"tuner: started 1 time(s), tuned at 14000.000 kHz"}, ""},
      {{"FB00007050000", "SP1"}, "AT1", {"tuner: started 1 time(s), tuned at 7050.000 kHz"}, ""},
      {{}, "TX", {"transmitting: yes"}, "transmitting on 14000.000 kHz"},
      {{"TX"}, "RX", {"transmitting: no"}, ""},
      {{"FA00014349990", "RU", "XT1"}, "TX", {"transmitting: yes"}, ""},  // 14350.000 with XIT
      {{}, "VR", {}, "voice announces 14000.000 kHz"},
      {{}, "AI1", {"auto information: on"}, ""},
      {{}, "MC009", {"selected channel: 09"}, ""},
      {{}, "MC 45", {"selected channel: 45"}, ""},  // Hamlib writes the bank as a blank
      {{},
       "MW0 090001411151010    ",
       {"channel 09: 14111.510 kHz LSB", "function: VFO A", "selected channel: 00"},
       "channel 09 = 14111.510 kHz LSB"},
      {{"MW0 090001411151010    ", "FN2"},
       "MC009",
       {"selected channel: 09", "mode: LSB", "function: memory"},
       "channel 09: 14111.510 kHz LSB selected"},
      {{"MW0 950001410000020    "},
       "MW1 950001420000020    ",
       {"channel 95: 14100.000 kHz USB, transmit 14200.000 kHz USB"},
       ""},
      {{"MW0 090001411151010    "},
       "MW0 090000000000000    ",
       {"selected channel: 00"},
       "channel 09 cleared"},
  };
  for (const auto& c : cases) {
    RadioState state = state_after(c.before);
    const Outcome outcome = apply_command(state, c.command);
    EXPECT_EQ(outcome.verdict, Verdict::done) << c.command << ": " << outcome.effect;
    EXPECT_EQ(outcome.reply, "") << c.command;
    const std::string description = describe(state);
    for (const std::string& line : c.lines) {
      EXPECT_TRUE(has_line(description, line))
          << c.command << " should leave \"" << line << "\"; state:\n"
          << description;
    }
    // Without this condition a row with no words would demand an empty effect.
    if (!c.effect.empty()) {
      EXPECT_EQ(outcome.effect, c.effect) << c.command;
    }
  }
}

// The table above can only demand lines that are present, so the absence of channel 09 is checked
// here. The second write clears it with a frequency of eleven zeros; its mode digit 0 is accepted
// then, though with a real frequency mode 0 is refused.
TEST(Transceiver, ClearingAChannelEmptiesIt) {
  RadioState state = state_after({"MW0 090001411151010    ", "MW0 090000000000000    "});
  EXPECT_EQ(describe(state).find("channel 09:"), std::string::npos) << describe(state);
}

// Many rows are near misses of accepted ones: 100.000 kHz is taken but 99.990 is not, and MC takes
// " 45" but not "0 9".
TEST(Transceiver, AnswersMalformedOrImpossibleCommandsWithAQuestionMark) {
  const struct {
    Commands before;
    std::string command;
    // Searched for inside the effect, so the rest of the wording may change, yet the row still
    // shows that the command failed for the intended reason and not another.
    std::string reason;  // part of the log's words
  } cases[] = {
      {{}, "FA0001411151", "eleven digits"},
      {{}, "FA000141115100", "eleven digits"},
      {{}, "FA0001411151x", "eleven digits"},
      {{}, "FA 0014111510", "eleven digits"},
      {{}, "FA00000099990", "outside the receiver"},
      {{}, "FB00030000010", "outside the receiver"},
      {{}, "FN3", "FN takes one digit"},
      {{}, "FN", "FN takes one digit"},
      {{}, "FN00", "FN takes one digit"},
      {{}, "MD0", "mode 0 does not exist"},
      {{}, "MD7", "mode 7 does not exist"},
      {{}, "MD9", "mode 9 does not exist"},
      {{}, "MD12", "one digit"},
      {{}, "MDx", "one digit"},
      {{}, "UP1", "takes no parameters"},
      {{"LK1"}, "UP", "the dial is locked"},
      {{"LK1"}, "DN", "the dial is locked"},
      {{"FN2", "LK1"}, "UP", "the dial is locked"},
      {{"FA00000100000"}, "DN", "outside the receiver"},
      {{"FA00030000000"}, "UP", "outside the receiver"},
      {{}, "LK2", "0 or 1"},
      {{}, "LK01", "0 or 1"},
      {{}, "RT", "0 or 1"},
      {{}, "RT2", "0 or 1"},
      {{}, "XT9", "0 or 1"},
      {{}, "SP2", "0 or 1"},
      {{}, "SC", "0 or 1"},
      {{}, "SC11", "0 or 1"},
      {{}, "AI2", "0 or 1"},
      {{"FN2"}, "SP1", "memory function"},
      {repeated("RU", 127), "RU", "limit"},
      {repeated("RD", 127), "RD", "limit"},
      {{}, "RC1", "takes no parameters"},
      {{}, "RU1", "takes no parameters"},
      {{}, "AT", "AT takes 1"},
      {{}, "AT0", "AT takes 1"},
      {{}, "AT2", "AT takes 1"},
      {{"FA00015000000"}, "AT1", "outside the amateur bands"},
      {{"FA00015000000"}, "TX", "outside the amateur bands"},
      {{"FB00015000000", "SP1"}, "TX", "15000.000 kHz is outside the amateur bands"},
      {{"FA00014350000", "RU", "XT1"}, "TX", "outside the amateur bands"},
      {{"FN2"}, "TX", "the selected channel is empty"},
      {{"FN2"}, "AT1", "the selected channel is empty"},
      {{}, "TX1", "takes no parameters"},
      {{}, "RX0", "takes no parameters"},
      {{}, "VR1", "takes no parameters"},
      {{}, "ID004", "takes no parameters"},
      {{}, "IF0", "takes no parameters"},
      {{}, "MC0123", "two channel digits"},  // zorvik 1 26 123
      {{}, "MC09", "two channel digits"},
      {{}, "MC109", "two channel digits"},
      {{}, "MC0-1", "two channel digits"},  // zorvik 1 26 -1
      {{}, "MC0 9", "two channel digits"},
      {{}, "MW0 09000141115101    ", "21 characters"},
      {{}, "MW0 0900014111510100    ", "21 characters"},
      {{}, "MW0 1230001411151010    ", "21 characters"},  // zorvik 1 13 123 ...
      {{}, "MW2 090001411151010    ", "starts with 0"},
      {{}, "MW0x090001411151010    ", "starts with 0"},
      {{}, "MW0 0a0001411151010    ", "channel"},
      {{}, "MW0 0-10001411151010    ", "21 characters"},  // zorvik 1 13 -1 ...
      {{}, "MW0 0900014111x1010    ", "frequency"},
      {{}, "MW0 0900014111510x0    ", "mode is not a digit"},
      {{}, "MW0 090001411151070    ", "mode 7 does not exist"},
      {{}, "MW0 090001411151000    ", "mode 0 does not exist"},
      {{}, "MW0 090001411151011    ", "ends with 0 and four blanks"},
      {{}, "MW0 090001411151010   x", "ends with 0 and four blanks"},
      {{}, "MW0 090009999999910    ", "outside the receiver"},
      {{}, "MW1 090001411151010    ", "only channels 90 to 99"},
      {{}, "MR1009", "only channels 90 to 99"},
      {{}, "MR00 9", "two channel digits"},
      {{}, "MR009", "two channel digits"},
      {{}, "XX", "XX is not a TS-440 command"},
      {{}, "fa00014111510", "is not a TS-440 command"},
      {{}, "Q", "Q is not a TS-440 command"},
      {{}, "\x01\x02", "\\x01\\x02 is not a TS-440 command"},
  };
  for (const auto& c : cases) {
    RadioState state = state_after(c.before);
    const std::string before = describe(state);
    const Outcome outcome = apply_command(state, c.command);
    EXPECT_EQ(outcome.verdict, Verdict::refused) << c.command;
    EXPECT_EQ(outcome.reply, "?;") << c.command;
    EXPECT_NE(outcome.effect.find(c.reason), std::string::npos)
        << c.command << ": \"" << outcome.effect << "\" should say \"" << c.reason << "\"";
    // Comparing the whole text catches a command that stores some of its values before it finds a
    // bad one, for instance a memory write with a good frequency but mode 7.
    EXPECT_EQ(describe(state), before) << c.command << " must leave the state as it was";
  }
}

TEST(Transceiver, AnswersQueriesInTheRadiosLayout) {
  const struct {
    Commands before;
    std::string command;
    // Compared in full, blanks included. The longest IF row reads 00007050000, five blanks, +0000,
    // RIT 1, XIT 1, bank 0, channel 45, transmit 1, mode 3, function 1, scan 1, split 0, four
    // blanks. An empty channel is still answered, with zeros for frequency and mode.
    std::string reply;
  } cases[] = {
      {{}, "FA", "FA00014000000;"},
      {{"FB00007050000"}, "FB", "FB00007050000;"},
      {{}, "MD", "MD2;"},
      {{"MD5"}, "MD", "MD5;"},
      {{}, "ID", "ID004;"},
      {{}, "LK", "LK0;"},
      {{"LK1"}, "LK", "LK1;"},
      {{"AI1"}, "AI", "AI1;"},
      {{"MW0 090001411151010    "}, "MR0009", "MR0 090001411151010    ;"},
      {{"MW0 090001411151010    "}, "MR0 09", "MR0 090001411151010    ;"},
      {{}, "MR0045", "MR0 450000000000000    ;"},
      {{"MW0 950001410000020    ", "MW1 950001420000030    "},
       "MR1095",
       "MR1 950001420000030    ;"},
      // After IF: frequency, 5 blanks, offset, RIT, XIT, 5 blanks, channel,
      // transmit, mode, function, scan, split.
      {{}, "IF", "IF00014000000     +00000000002000    ;"},
      {{"FB00007050000", "FN1", "MD3", "RT1", "XT1", "MC045", "TX", "SC1"},
       "IF",
       "IF00007050000     +00001104513110    ;"},
      {[] {
         // The set-up must be one expression and repeated() gives equal commands only, hence the
         // lambda. Twelve RD steps make -120 Hz, sent as "-0120".
         Commands c = repeated("RD", 12);
         c.insert(c.end(), {"SP1", "RT1"});
         return c;
       }(),
       "IF", "IF00014000000     -01201000002001    ;"},
      {{"MW0 090001411151010    ", "FN2", "MC009"}, "IF", "IF00014111510     +00000000901200    ;"},
  };
  for (const auto& c : cases) {
    RadioState state = state_after(c.before);
    const std::string before = describe(state);
    const Outcome outcome = apply_command(state, c.command);
    EXPECT_EQ(outcome.verdict, Verdict::answered) << c.command << ": " << outcome.effect;
    EXPECT_EQ(outcome.reply, c.reply) << c.command;
    EXPECT_EQ(describe(state), before) << c.command << " only asks";
  }
}

TEST(Transceiver, StatusAnswerHasTheLengthHamlibReads) {
  // Hamlib's TS-440 driver takes 37 characters before the ";".
  RadioState state = state_after({"FA00029999990", "RU", "MC099"});
  // The state gives the frequency, offset and channel fields values other than zero, so that
  // padding which goes wrong with larger numbers would show in the length.
  const std::string answer = status_answer(state);
  EXPECT_EQ(answer.size(), 38u) << answer;
  EXPECT_EQ(answer.back(), ';');
}

// Neither gets an answer. If "?" were refused, a "?;" coming back on the line would draw another
// "?;", and so on.
TEST(Transceiver, IgnoresEmptyCommandsAndItsOwnQuestionMark) {
  for (const std::string command : {"", "?"}) {
    RadioState state;
    const std::string before = describe(state);
    const Outcome outcome = apply_command(state, command);
    EXPECT_EQ(outcome.verdict, Verdict::ignored) << command;
    EXPECT_EQ(outcome.reply, "") << command;
    EXPECT_EQ(describe(state), before);
  }
}

TEST(Transceiver, LogLinesShowTheCommandAndItsEffect) {
  // One state runs through these calls, but no expected line depends on an earlier command.
  RadioState state;
  EXPECT_EQ(log_line("FA00014111510", apply_command(state, "FA00014111510")),
            "FA00014111510;  VFO A = 14111.510 kHz");
  EXPECT_EQ(log_line("MD9", apply_command(state, "MD9")), "MD9;  ?; mode 9 does not exist");
  EXPECT_EQ(log_line("", apply_command(state, "")), ";  empty command, ignored");
  EXPECT_EQ(log_line("ID", apply_command(state, "ID")), "ID;  identity: TS-440 (answer ID004;)");
  // The refusal is made without a state or the text; log_line still shows the command it is
  // handed, with the tab, byte 9, printed as \x09.
  EXPECT_EQ(log_line("A\tB", overlong_command()),
            "A\\x09B;  ?; too long for a command; dropped up to its \";\"");
}

}  // namespace
}  // namespace zorvik::radio
