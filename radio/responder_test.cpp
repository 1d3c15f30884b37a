/*
 * Checks respond from outside, by the bytes it sends, the state it leaves and the line it logs.
 * Most tests pass a list of commands to run_steps, which feeds them to one radio in order, so each
 * expected answer depends on the steps before it. The log test instead gives each case a radio of
 * its own. Expected IF frames are spelled out by frame rather than taken from status_answer, so a
 * change of layout there shows up here.
 */
#include "radio/responder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radio/transceiver.h"

namespace zorvik::radio {
namespace {

struct Step {
  std::string command;  // without its ";"
  std::string sent;     // what goes back on the line
};

// Responds to each step's command in turn on one radio, checking what it
// sends.
RadioState run_steps(RadioState state, const std::vector<Step>& steps, bool off) {
  for (const Step& step : steps) {
    // The false marks the piece as not overlong, so each command goes to the interpreter unless
    // the radio is off.
    const Response response = respond(state, {step.command, false}, off);
    EXPECT_EQ(response.sent, step.sent) << step.command;
  }
  // The state came in by value, so the caller's copy is untouched and the result has to be handed
  // back.
  return state;
}

// The IF frame of a radio on VFO A, in `mode`, at `hz`.
std::string frame(const std::string& hz_digits, char mode) {
  // After five blanks come the sign, four offset digits, RIT, XIT, the bank, two channel digits
  // and transmit, all zero here. The three zeros after the mode are VFO A, scan off and split off.
  return "IF" + hz_digits + "     +0000000000" + mode + "000    ;";
}

// A new radio has auto information off, so only queries and refused commands send anything; the
// empty command sends nothing.
TEST(Responder, SwitchedOnAnswersAsTheInterpreterDoes) {
  const RadioState state = run_steps({},
                                     {{"FA00014111510", ""},
                                      {"FA", "FA00014111510;"},
                                      {"MD", "MD2;"},
                                      {"XX", "?;"},
                                      {"", ""},
                                      {"AI", "AI0;"}},
                                     false);
  EXPECT_EQ(state.vfo_a_hz, 14'111'510u);
}

// The setting is read after the command has run. AI0 therefore sends no frame although it changes
// the state, while the last AI1 sends one, which also shows the mode that MD1 set silently. VR is
// carried out but changes nothing, and ID and LK are answered without a frame in front.
TEST(Responder, InAutoInformationModeSendsFramesAfterChangesAndBeforeTheCommonQueries) {
  RadioState start;
  start.auto_information = true;
  const std::string at_14111 = frame("00014111510", '2');
  const std::string in_cw = frame("00014111510", '3');
  const RadioState state = run_steps(start,
                                     {
                                         {"FA00014111510", at_14111},
                                         {"FA00014111510", ""},  // no change, no frame
                                         {"FA", at_14111 + "FA00014111510;"},
                                         {"FB", at_14111 + "FB00007000000;"},
                                         {"MD3", in_cw},
                                         {"MD", in_cw + "MD3;"},
                                         {"IF", in_cw},
                                         {"ID", "ID004;"},
                                         {"LK", "LK0;"},
                                         {"LK1", in_cw},  // a change IF does not show
                                         {"UP", "?;"},    // refused: the dial is locked
                                         {"VR", ""},
                                         {"FA123", "?;"},
                                         {"AI1", ""},
                                         {"AI", "AI1;"},
                                         {"AI0", ""},
                                         {"FA", "FA00014111510;"},
                                         {"MD1", ""},
                                         {"AI1", frame("00014111510", '1')},
                                     },
                                     false);
  EXPECT_TRUE(state.auto_information);
  // 2 letters, 11 digits, 5 blanks, 11 characters from sign to transmit, the mode, 3 flags, 4
  // blanks and the ";" make 38.
  EXPECT_EQ(status_answer(state).size(), 38u);
}

// Each of these would send something or change the state if the radio were on, or is AI0, which
// would clear the flag checked at the end.
TEST(Responder, SwitchedOffCarriesOutAndAnswersNothing) {
  RadioState start;
  start.auto_information = true;
  const RadioState state = run_steps(
      start, {{"FA00014111510", ""}, {"FA", ""}, {"TX", ""}, {"XX", ""}, {"AI0", ""}}, true);
  EXPECT_EQ(state.vfo_a_hz, RadioState{}.vfo_a_hz);
  EXPECT_FALSE(state.transmitting);
  EXPECT_TRUE(state.auto_information);
}

TEST(Responder, LogsEachCommandWithWhatItSent) {
  RadioState automatic;
  automatic.auto_information = true;
  const std::string at_14111 = frame("00014111510", '2');
  // An overlong piece on a radio that is off logs the "off" words, since that test comes before
  // the one for length.
  const struct {
    RadioState state;
    bool off;
    std::string text;  // the command, without its ";"
    bool overlong;
    std::string log;
  } cases[] = {
      {{}, false, "FA00014111510", false, "FA00014111510;  VFO A = 14111.510 kHz"},
      {{}, false, "FA", false, "FA;  VFO A is 14000.000 kHz (answer FA00014000000;)"},
      {{}, true, "FA", false, "FA;  the radio is off: not carried out, not answered"},
      {{}, true, "FA0001", true, "FA0001;  the radio is off: not carried out, not answered"},
      {{}, false, "FA0001", true, "FA0001;  ?; too long for a command; dropped up to its \";\""},
      {automatic, false, "FA00014111510", false,
       "FA00014111510;  VFO A = 14111.510 kHz (auto information " + at_14111 + ")"},
      {automatic, false, "MD", false,
       "MD;  mode is USB (answer MD2;) (auto information " + frame("00014000000", '2') + " first)"},
  };
  for (const auto& c : cases) {
    // respond changes the state it is given and the table is const, so each case works on a copy.
    RadioState state = c.state;
    EXPECT_EQ(respond(state, Piece{c.text, c.overlong}, c.off).log, c.log);
  }
}

}  // namespace
}  // namespace zorvik::radio
