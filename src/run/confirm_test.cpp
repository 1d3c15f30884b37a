#include "run/confirm.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/fake_terminal.h"
#include "run/run.h"
#include "serial/bounds.h"
#include "serial/fake_serial_service.h"
#include "serial/query.h"

namespace zorvik::run {
namespace {

// IF answers in the TS-440's layout.
constexpr const char* at_start = "IF00014000000     +00000000002000    ;";  // VFO A, USB
// The frames from here on vary at_start where a case needs it: this one moves the frequency from
// 14000000 to 14000010, transmitting and split_on each turn a single 0 into 1, and split_off is
// the same text as at_start.
constexpr const char* up_10 = "IF00014000010     +00000000002000    ;";     // the dial up a step
constexpr const char* on_vfo_b = "IF00007000000     +00000000002100    ;";
constexpr const char* transmitting = "IF00014000000     +00000000012000    ;";
constexpr const char* split_off = "IF00014000000     +00000000002000    ;";
constexpr const char* split_on = "IF00014000000     +00000000002001    ;";

// The settings of a run with ZORVIK_CONFIRM set to `value` (or unset, with
// null), as the environment would give them.
class ConfirmVariable {
 public:
  // Null leaves the variable out of the map, while "" puts it in with an empty value; the two take
  // different paths here and both have to end up as off.
  explicit ConfirmVariable(const char* value)
      : settings(value != nullptr ? read_settings({{"ZORVIK_CONFIRM", value}}, false)
                                  : read_settings({}, false)) {}

  const Settings settings;
};

struct Case {
  const char* what;
  std::vector<std::string_view> words;
  std::string waiting;  // from the radio before the run
  std::deque<std::pair<std::string, std::string>> replies;
  int status;
  std::string written;  // all that went to the radio after "ID;": queries and the text
  std::string errors;
  // The radio's answer to the "ID;" asked first; empty: it gives none, and
  // `written` is all that went to the radio.
  std::string identity = "ID004;";
};

void check(const Case& c, const char* variable = "1") {
  SCOPED_TRACE(c.what);
  const ConfirmVariable confirm(variable);
  console::FakeTerminal terminal;
  serial::FakeSerialService serial;
  serial.line.waiting = c.waiting;
  serial.line.replies = c.replies;
  const bool asks = variable != nullptr && c.status != exit_failed && c.words.size() > 1 &&
                    ConfirmVariable(variable).settings.confirm.on;
  if (asks && !c.identity.empty()) serial.line.replies.push_front({"ID;", c.identity});
  const int status = run(c.words, terminal, serial, confirm.settings);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(serial.line.sent, (asks && !c.identity.empty() ? "ID;" : "") + c.written);
  EXPECT_EQ(terminal.errors, c.errors);
  EXPECT_FALSE(serial.line.open) << "the port is closed when the run ends";
  // Every wait for an answer within its bound, and all of them within the
  // confirmation's.
  int total = 0;
  for (const int bound : serial.line.read_bounds) {
    // 0 takes what is there without waiting.
    EXPECT_GE(bound, 0);
    EXPECT_LE(bound, serial::answer_bound_ms(serial::LineSettings{}, 3));
    total += bound;
  }
  EXPECT_LE(total, serial::confirm_bound_ms(serial::LineSettings{}));
}

// 14111.510 kHz is 14111510 Hz, padded with zeros to eleven digits. The empty piece before the
// first ";" is not counted as a command, so this is a text of one command and its query goes out
// without the marker.
const std::string fa = ";FA00014111510;";
const std::string not_confirmed = "COM1 (fake): not confirmed: ";
// Two queries of 686 ms each at 4800 baud.
const std::string no_answer_1s =
    not_confirmed +
    "the radio did not answer within 1.3 s: is it switched on and set to 4800 baud, 8N1?\n";

TEST(Confirm, TheAnswerAfterTheTextSettlesIt) {
  const Case cases[] = {
      {"the frequency read back",
       {"1", "5", "14111.510"},
       "",
       {{fa + "FA;", "FA00014111510;"}},
       exit_sent,
       fa + "FA;",
       ""},
      {"another frequency read back",
       {"1", "5", "14111.510"},
       "",
       {{fa + "FA;", "FA00014000000;"}},
       exit_not_confirmed,
       fa + "FA;",
       not_confirmed + "VFO A is on 14000.000 kHz, not 14111.510 kHz\n"},
      // A reply to the text never sends it again: the state decides.
      {"the radio's \"?;\" to the text, which came before the query, and no state",
       {"1", "8", "9"},
       "",
       {{";MD9;", "?;"}},
       exit_not_confirmed,
       ";MD9;IF;IF;",
       not_confirmed + "the radio refused the command\n"},
      {"the radio's \"?;\" to the text, and the state shows something else",
       {"1", "8", "9"},
       "",
       {{";MD9;", "?;"}, {"IF;", at_start}},
       exit_not_confirmed,
       ";MD9;IF;",
       not_confirmed + "the radio refused the command\n"},
      {"the radio's \"?;\" to a no-op: the state shows what was asked",
       {"1", "2"},
       "",
       {{";RX;", "?;"}, {"IF;", at_start}},
       exit_sent,
       ";RX;IF;",
       ""},
      {"\"E;\", \"O;\" and \"N;\" say what went wrong",
       {"1", "11"},
       "",
       {{";LK1;", "E;"}, {"ID;", "ID004;"}},
       exit_not_confirmed,
       ";LK1;ID;",
       not_confirmed + "the radio answered \"E;\": communication error\n"},
      {"\"O;\"",
       {"1", "2"},
       "",
       {{";RX;", "O;"}, {"IF;", transmitting}},
       exit_not_confirmed,
       ";RX;IF;",
       not_confirmed + "the radio answered \"O;\": not finished\n"},
      {"\"N;\", done despite it",
       {"1", "5", "14111.510"},
       "",
       {{fa, "N;"}, {"FA;", "FA00014111510;"}},
       exit_sent,
       fa + "FA;",
       ""},
      {"refused the query, or the text",
       {"1", "2"},
       "",
       {{";RX;IF;", "?;"}},
       exit_not_confirmed,
       ";RX;IF;IF;",
       not_confirmed + "the radio refused the command\n"},
      {"the state read back", {"1", "2"}, "", {{";RX;IF;", at_start}}, exit_sent, ";RX;IF;", ""},
      {"another state",
       {"1", "2"},
       "",
       {{";RX;IF;", transmitting}},
       exit_not_confirmed,
       ";RX;IF;",
       not_confirmed + "the radio is in transmit, not receive\n"},
      {"no state to read: any identity will do, the echo of the query is not one",
       {"1", "11"},
       "",
       {{";LK1;ID;", "ID;" + std::string(at_start) + "ID004;"}},
       exit_sent,
       ";LK1;ID;",
       ""},
      {"an unreadable answer",
       {"1", "2"},
       "",
       {{";RX;IF;", "IFgarbage;"}},
       exit_not_confirmed,
       ";RX;IF;",
       not_confirmed + "the radio's answer \"IFgarbage;\" is not a status zorvik can read\n"},
      {"an unreadable frequency",
       {"1", "5", "14111.510"},
       "",
       {{fa + "FA;", "FA0014111510;"}},
       exit_not_confirmed,
       fa + "FA;",
       not_confirmed + "the radio's answer \"FA0014111510;\" is not a status zorvik can read\n"},
      {"frames of the radio's own and the echoed query are read past",
       {"1", "5", "14111.510"},
       "",
       {{fa + "FA;", std::string(at_start) + "FA;" + on_vfo_b + "FA00014111510;"}},
       exit_sent,
       fa + "FA;",
       ""},
      {"an answer in pieces and line noise before it",
       {"1", "2"},
       "",
       {{";RX;IF;", std::string("\r\nIF0001400") + (at_start + 9)}},
       exit_sent,
       ";RX;IF;",
       ""},
  };
  for (const Case& c : cases) check(c);
}

// Two silent attempts add up to 1372 ms, shown as 1.3 s because the tenths are cut off, not
// rounded. With no state from before the text, the text still goes out but after_text() returns
// without asking.
TEST(Confirm, AQueryWithNoAnswerIsAskedOnceMore) {
  // The half answer works because the discard between attempts keeps an unfinished frame: "FA0001"
  // and "4111510;" join into "FA00014111510;". In the last case before_text() asks twice and gets
  // one answer, leaving stale_ at 1; the first up_10 after the text brings it to 0 unjudged, and
  // the second is judged.
  const Case cases[] = {
      {"never an answer",
       {"1", "5", "14111.510"},
       "",
       {},
       exit_not_confirmed,
       fa + "FA;FA;",
       no_answer_1s},
      {"the second time",
       {"1", "5", "14111.510"},
       "",
       {{fa + "FA;", ""}, {"FA;", "FA00014111510;"}},
       exit_sent,
       fa + "FA;FA;",
       ""},
      {"half an answer, then the rest after asking again",
       {"1", "5", "14111.510"},
       "",
       {{fa + "FA;", "FA0001"}, {"FA;", "4111510;"}},
       exit_sent,
       fa + "FA;FA;",
       ""},
      {"no answer to the state before the text: no query after it",
       {"1", "9"},
       "",
       {},
       exit_not_confirmed,
       "IF;IF;;UP;",
       no_answer_1s},
      {"the state before the text the second time",
       {"1", "9"},
       "",
       {{"IF;", ""}, {"IF;", at_start}, {";UP;IF;", up_10}, {"IF;", up_10}},
       exit_sent,
       // The first query may yet be answered, late: the first answer after
       // the text is taken for that one, and the query asked again.
       "IF;IF;;UP;IF;IF;",
       ""},
  };
  for (const Case& c : cases) check(c);
}

TEST(Confirm, WhatTheRadioSentBeforeIsNeverTakenForAnAnswer) {
  const std::string old_frames = std::string(transmitting) + transmitting;
  const Case cases[] = {
      // Two frames, as the text takes only one byte off per character.
      {"frames waiting before the text",
       {"1", "2"},
       old_frames,
       {{";RX;IF;", at_start}},
       exit_sent,
       ";RX;IF;",
       ""},
      {"a frame waiting before the query about the state before",
       {"1", "9"},
       on_vfo_b,
       {{"IF;", at_start}, {";UP;IF;", up_10}},
       exit_sent,
       "IF;;UP;IF;",
       ""},
      {"a frame left from the query about the state before",
       {"1", "9"},
       "",
       {{"IF;", std::string(at_start) + on_vfo_b}, {";UP;IF;", up_10}},
       exit_sent,
       "IF;;UP;IF;",
       ""},
      {"the step measured from the state before",
       {"1", "9"},
       "",
       {{"IF;", on_vfo_b}, {";UP;IF;", up_10}},
       exit_not_confirmed,
       "IF;;UP;IF;",
       not_confirmed + "the radio is on VFO A, not VFO B\n"},
      {"the radio busy when asked its state before: asked again",
       {"1", "9"},
       "",
       {{"IF;", "?;"}, {"IF;", at_start}, {";UP;IF;", up_10}},
       exit_sent,
       "IF;IF;;UP;IF;",
       ""},
      {"busy, then the state before it says, and the step is measured from it",
       {"1", "9"},
       "",
       {{"IF;", "?;"}, {"IF;", on_vfo_b}, {";UP;IF;", up_10}},
       exit_not_confirmed,
       "IF;IF;;UP;IF;",
       not_confirmed + "the radio is on VFO A, not VFO B\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Confirm, AfterATextOfSeveralCommandsOnlyTheAnswerToTheQueryCounts) {
  // A radio in auto information sends a frame after each command; "ID;"
  // after the query marks where the answer ends.
  const std::string text = ";FN0;SP1;";
  const Case cases[] = {
      {"the frame part-way, then the state after",
       {"1", "20"},
       "",
       {{text, split_off}, {"IF;ID;", std::string(split_on) + "ID004;"}},
       exit_sent,
       text + "IF;ID;",
       ""},
      {"a frame part-way that comes late, then the answer",
       {"1", "20"},
       "",
       {{"IF;ID;", std::string(split_off) + split_on + "ID004;"}},
       exit_sent,
       text + "IF;ID;",
       ""},
      {"the answer shows split off, the frame before it on",
       {"1", "20"},
       "",
       {{"IF;ID;", std::string(split_on) + split_off + "ID004;"}},
       exit_not_confirmed,
       text + "IF;ID;",
       not_confirmed + "split is off, not on\n"},
      {"every frame shows split off",
       {"1", "20"},
       "",
       {{text, split_off}, {"IF;ID;", std::string(split_off) + "ID004;"}},
       exit_not_confirmed,
       text + "IF;ID;",
       not_confirmed + "split is off, not on\n"},
      {"a part refused while the rest went out: the state does not show it",
       {"1", "13", "9", "14111.510", "7"},
       "",
       {{"MW0 090001411151070    ;", "?;"}, {"IF;ID;", std::string(at_start) + "ID004;"}},
       exit_not_confirmed,
       ";FN0;MW0 090001411151070    ;FN2;MC009;IF;ID;",
       not_confirmed + "the radio refused the command\n"},
      {"a frame that began while a text of one command went out is not its answer",
       {"1", "2"},
       "",
       {{";R", transmitting}, {"IF;", at_start}},
       exit_sent,
       ";RX;IF;",
       ""},
      {"a refusal after a frame part-way",
       {"1", "26", "123"},
       "",
       {{";FN2;MC0123;", std::string(at_start) + "?;"},
        {"IF;ID;", std::string(at_start) + "ID004;"}},
       exit_not_confirmed,
       ";FN2;MC0123;IF;ID;",
       not_confirmed + "the radio refused the command\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Confirm, NothingIsAskedWhenTheTextDidNotGoOrIsNotAskedFor) {
  {
    SCOPED_TRACE("a character that failed");
    const ConfirmVariable confirm("1");
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    serial.line.replies = {{"ID;", "ID004;"}};
    serial.line.failing_writes = {3 + 3};
    EXPECT_EQ(run({"1", "2"}, terminal, serial, confirm.settings), exit_failed);
    EXPECT_EQ(serial.line.sent, "ID;;RX");
    // Nothing is read after the text.
    const std::string& calls = serial.line.calls;
    EXPECT_EQ(calls.find('r', calls.rfind('w')), std::string::npos) << calls;
    EXPECT_EQ(terminal.errors, "COM1 (fake): cannot send: Input/output error\n");
  }
  {
    SCOPED_TRACE("a port that cannot be used");
    const ConfirmVariable confirm("1");
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    serial.line.problem = "cannot open: No such file or directory";
    EXPECT_EQ(run({"1", "2"}, terminal, serial, confirm.settings), exit_failed);
    EXPECT_EQ(terminal.errors, "COM1 (fake): " + serial.line.problem + "\n");
  }
  {
    SCOPED_TRACE("a frequency refused before sending");
    const ConfirmVariable confirm("1");
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    EXPECT_EQ(run({"1", "5", "1e9"}, terminal, serial, confirm.settings), exit_failed);
    EXPECT_EQ(serial.line.sent, "");
  }
  {
    SCOPED_TRACE("the port fails when asked");
    const Case c{"",
                 {"1", "2"},
                 "",
                 {},
                 exit_not_confirmed,
                 "ID;;RX;",
                 not_confirmed + "cannot ask the radio: Input/output error\n"};
    const ConfirmVariable confirm("1");
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    serial.line.replies = {{"ID;", "ID004;"}};
    serial.line.failing_writes = {3 + 4};
    EXPECT_EQ(run(c.words, terminal, serial, confirm.settings), c.status);
    EXPECT_EQ(serial.line.sent, c.written);
    EXPECT_EQ(terminal.errors, c.errors);
  }
  // Off: the run as without the variable, whatever the radio would say.
  for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
    check({"off", {"1", "5", "14111.510"}, "", {{fa + "FA;", "FA00014000000;"}}, exit_sent, fa, ""},
          value);
  }
  // The words for on confirm; any other value is refused, sending nothing.
  for (const char* value : {"yes", "true", "on", "ON"}) {
    check({"on",
           {"1", "5", "14111.510"},
           "",
           {{fa + "FA;", "FA00014111510;"}},
           exit_sent,
           fa + "FA;",
           ""},
          value);
  }
  for (const char* value : {"no", "false", "off"}) {
    check({"off", {"1", "5", "14111.510"}, "", {{fa + "FA;", "FA00014000000;"}}, exit_sent, fa, ""},
          value);
  }
  check({"a value that is neither on nor off",
         {"1", "2"},
         "",
         {},
         exit_failed,
         "",
         "ZORVIK_CONFIRM=maybe is neither on (1, yes, true, on) nor off (0, no, false, off); "
         "nothing sent to the radio\n"},
        "maybe");
}

// The radio's identity is asked before the text: one of another family
// is sent nothing, and the line names the setting that fits it.
TEST(Confirm, ARadioOfAnotherFamilyIsSentNothing) {
  const std::string refusal_end = "; nothing sent to the radio\n";
  const struct {
    const char* family;  // ZORVIK_COM1_RADIO; null: unset (the TS-440's)
    const char* identity;
    int status;
    std::string written;
    std::string errors;
  } cases[] = {
      {nullptr, "ID024;", exit_failed, "ID;",
       "the radio answered \"ID024;\": a TS-890, not a radio of the TS-440 family; set "
       "ZORVIK_COM1_RADIO=ts890" +
           refusal_end},
      {nullptr, "ID020;", exit_failed, "ID;",
       "the radio answered \"ID020;\": a TS-480 (the TS-480, PT-8000A, SDRuno and Malachite "
       "answer 020), not a radio of the TS-440 family; set ZORVIK_COM1_RADIO=ts480" +
           refusal_end},
      {"ts2000", "ID017;", exit_failed, "ID;",
       "the radio answered \"ID017;\": a TS-570 (the TS-570D and the Elecraft K2, K3 and KX3 "
       "answer 017), not a radio of the TS-2000 family; set ZORVIK_COM1_RADIO=ts570" +
           refusal_end},
      // Radios of the family set, one whose identity two of its radios
      // share, and an identity no family has: judged as the family set.
      {"ts890", "ID024;", exit_sent, "ID;" + fa + "FA;", ""},
      {nullptr, "ID006;", exit_sent, "ID;" + fa + "FA;", ""},
      {nullptr, "ID999;", exit_sent, "ID;" + fa + "FA;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family ? c.family : "unset") + ", " + c.identity);
    std::vector<Variable> environment = {{"ZORVIK_CONFIRM", "1"}};
    if (c.family) environment.push_back({"ZORVIK_COM1_RADIO", c.family});
    const Settings settings = read_settings(environment, false);
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    serial.line.replies = {{"ID;", c.identity}, {fa + "FA;", "FA00014111510;"}};
    EXPECT_EQ(run({"1", "5", "14111.510"}, terminal, serial, settings), c.status);
    EXPECT_EQ(serial.line.sent, c.written);
    EXPECT_EQ(terminal.errors, c.errors);
    EXPECT_EQ(terminal.output.empty(), c.status == exit_failed) << terminal.output;
  }
}

// "?;" to a query is a busy radio: asked again, within the query's bound.
TEST(Confirm, ABusyRadioIsAskedAgain) {
  const Case cases[] = {
      {"busy when asked its identity",
       {"1", "5", "14111.510"},
       "",
       {{"ID;", "?;"}, {"ID;", "ID004;"}, {fa + "FA;", "FA00014111510;"}},
       exit_sent,
       "ID;ID;" + fa + "FA;",
       "",
       ""},
      {"busy when asked the state after: \"?;\" then no answer, then the answer",
       {"1", "2"},
       "",
       {{";RX;IF;", "?;"}, {"IF;", at_start}},
       exit_sent,
       ";RX;IF;IF;",
       ""},
      {"busy three times for the state before, then it tells",
       {"1", "9"},
       "",
       {{"IF;", "?;"}, {"IF;", "?;"}, {"IF;", "E;"}, {"IF;", at_start}, {";UP;IF;", up_10}},
       exit_sent,
       "IF;IF;IF;IF;;UP;IF;",
       ""},
  };
  for (const Case& c : cases) check(c);
  {
    SCOPED_TRACE("busy for the whole bound when asked the state before: no step to measure");
    std::deque<std::pair<std::string, std::string>> replies;
    for (int i = 0; i < 200; ++i) replies.push_back({"IF;", "?;"});
    Case c{"", {"1", "9"}, "", replies, exit_sent, "", ""};
    const ConfirmVariable confirm("1");
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    serial.line.replies = {{"ID;", "ID004;"}};
    serial.line.replies.insert(serial.line.replies.end(), replies.begin(), replies.end());
    // Whatever the radio answers after the text, a step with no state
    // before it is not confirmed, and the message says why.
    EXPECT_EQ(run(c.words, terminal, serial, confirm.settings), exit_not_confirmed);
    EXPECT_EQ(terminal.errors, not_confirmed +
                                   "the radio would not tell its state before the text (it "
                                   "answered \"?;\": refused, or busy), so the step cannot be "
                                   "measured\n");
    const std::string& sent = serial.line.sent;
    EXPECT_EQ(sent.find(";UP;"), sent.rfind(";UP;")) << "the text went once: " << sent;
    EXPECT_LT(sent.size(), 200u * 3) << "asked no more often than the bound has room for";
  }
}

// Only answers count: not a frame begun before its query, not an answer
// owed to an earlier query, not the echo of a query, not frames of other
// kinds the radio sends by itself.
TEST(Confirm, OnlyAnswersCount) {
  const Case cases[] = {
      {"a frame begun before the query is not its answer",
       {"1", "5", "14111.510"},
       "",
       {{fa, "FA0001411"}, {"FA;", "1510;FA00014000000;"}},
       exit_not_confirmed,
       fa + "FA;",
       not_confirmed + "VFO A is on 14000.000 kHz, not 14111.510 kHz\n"},
      {"frames of other kinds are passed over as they come",
       {"1", "5", "14111.510"},
       "",
       {{fa + "FA;", std::string("FB00007000000;MD2;") + at_start + "FA00014111510;"}},
       exit_sent,
       fa + "FA;",
       ""},
      // On a line that echoes, the echo of the query after the text must
      // not pay off the answer still owed to the query before it: that
      // answer (the state before the step) would then be judged.
      {"the echo of a query pays off nothing",
       {"1", "9"},
       "",
       {{"IF;", "IF;"},
        {"IF;", std::string("IF;") + at_start},
        {";UP;", ";UP;"},
        {"IF;", std::string("IF;") + at_start + up_10}},
       exit_sent,
       "IF;IF;;UP;IF;",
       "",
       "ID;ID004;"},
      {"on a line that echoes, an answer before its query's echo is not its answer",
       {"1", "5", "14111.510"},
       "",
       {{fa, fa}, {"FA;", "FA00014111510;FA;FA00014000000;"}},
       exit_not_confirmed,
       fa + "FA;",
       not_confirmed + "VFO A is on 14000.000 kHz, not 14111.510 kHz\n",
       "ID;ID004;"},
  };
  for (const Case& c : cases) check(c);
}

// --status prints the state the radio has now: never an answer owed to an
// attempt before the last, nor a frame it sent before it was asked.
TEST(Confirm, TheStatusPrintedIsTheAnswerToTheLastQuery) {
  const struct {
    const char* what;
    std::string waiting;
    std::deque<std::pair<std::string, std::string>> replies;
  } cases[] = {
      {"the first query's answer late, then the second's",
       "",
       {{"IF;", ""}, {"IF;", std::string(transmitting) + at_start}}},
      {"busy, then the answer", "", {{"IF;", "?;"}, {"IF;", at_start}}},
      {"a frame waiting before the query", transmitting, {{"IF;", at_start}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ConfirmVariable off(nullptr);
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    serial.line.waiting = c.waiting;
    serial.line.replies = c.replies;
    EXPECT_EQ(run({"--status", "1"}, terminal, serial, off.settings), exit_sent) << terminal.errors;
    EXPECT_NE(terminal.output.find("\ntransmitting=0\n"), std::string::npos) << terminal.output;
  }
}

TEST(Confirm, TheMessageNamesTheLineInUse) {
  serial::FakeLine line;
  serial::FakePort port(line);
  commands::ExpectedReport receive;
  receive.query = commands::Query::status;
  receive.expected.transmitting = false;
  Confirmer confirmer(port, receive, commands::Family::ts440, ";RX;",
                      serial::LineSettings{9600, 7, serial::Parity::even, 2}, clock::host_clock());
  confirmer.before_text();
  const Confirmation result = confirmer.after_text();
  EXPECT_FALSE(result.confirmed);
  EXPECT_EQ(result.problem,
            "the radio did not answer within 1.2 s: is it switched on and set to 9600 baud, 7E2?");
  EXPECT_EQ(line.sent, "ID;ID;IF;IF;");
}

// Asked before each wait, a stop that says yes ends the confirmation there:
// nothing more is asked, and the problem says why. Here it comes while the
// first query waits, so the query is not asked again.
TEST(Confirm, AStopEndsTheConfirmationBeforeTheNextWait) {
  for (const int waits_before_stop : {0, 3}) {
    SCOPED_TRACE(waits_before_stop);
    serial::FakeLine line;
    serial::FakePort port(line);
    commands::ExpectedReport receive;
    receive.query = commands::Query::status;
    receive.expected.transmitting = false;
    Confirmer confirmer(port, receive, commands::Family::ts440, ";RX;", serial::LineSettings{},
                        clock::host_clock());
    int asked = 0;
    confirmer.stop_when([&] { return asked++ >= waits_before_stop; });
    confirmer.before_text();
    const Confirmation result = confirmer.after_text();
    EXPECT_FALSE(result.confirmed);
    EXPECT_EQ(result.problem, "a signal came before the radio answered; nothing more was asked");
    // The radio's identity is asked first: twice, as nothing answers.
    EXPECT_EQ(line.sent, waits_before_stop == 0 ? "" : "ID;ID;");
  }
}

}  // namespace
}  // namespace zorvik::run
