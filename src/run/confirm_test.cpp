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
constexpr const char* up_10 = "IF00014000010     +00000000002000    ;";     // the dial up a step
constexpr const char* on_vfo_b = "IF00007000000     +00000000002100    ;";
constexpr const char* transmitting = "IF00014000000     +00000000012000    ;";
constexpr const char* split_off = "IF00014000000     +00000000002000    ;";
constexpr const char* split_on = "IF00014000000     +00000000002001    ;";

// The settings of a run with ZORVIK_CONFIRM set to `value` (or unset, with
// null), as the environment would give them.
class ConfirmVariable {
 public:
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
  std::string written;  // all that went to the radio: queries and the text
  std::string errors;
};

void check(const Case& c, const char* variable = "1") {
  SCOPED_TRACE(c.what);
  const ConfirmVariable confirm(variable);
  console::FakeTerminal terminal;
  serial::FakeSerialService serial;
  serial.line.waiting = c.waiting;
  serial.line.replies = c.replies;
  const int status = run(c.words, terminal, serial, confirm.settings);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(serial.line.sent, c.written);
  EXPECT_EQ(terminal.errors, c.errors);
  EXPECT_FALSE(serial.line.open) << "the port is closed when the run ends";
  // Every wait for an answer within its bound, and all of them within the
  // confirmation's.
  int total = 0;
  for (const int bound : serial.line.read_bounds) {
    EXPECT_GT(bound, 0);
    EXPECT_LE(bound, serial::answer_bound_ms(serial::LineSettings{}, 3));
    total += bound;
  }
  EXPECT_LE(total, serial::confirm_bound_ms(serial::LineSettings{}));
}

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
      {"the radio's \"?;\" to the text, which came before the query",
       {"1", "8", "9"},
       "",
       {{";MD9;", "?;"}},
       exit_not_confirmed,
       ";MD9;",
       not_confirmed + "the radio refused the command\n"},
      {"refused the query",
       {"1", "2"},
       "",
       {{";RX;IF;", "?;"}},
       exit_not_confirmed,
       ";RX;IF;",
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

TEST(Confirm, AQueryWithNoAnswerIsAskedOnceMore) {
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
      {"the radio does not tell its state before: the answer after will do",
       {"1", "9"},
       "",
       {{"IF;", "?;"}, {";UP;IF;", up_10}},
       exit_sent,
       "IF;;UP;IF;",
       ""},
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
      {"a part refused while the rest went out: nothing more to ask",
       {"1", "13", "9", "14111.510", "7"},
       "",
       {{"MW0 090001411151070    ;", "?;"}, {"IF;", at_start}},
       exit_not_confirmed,
       ";FN0;MW0 090001411151070    ;FN2;MC009;",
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
       {{";FN2;MC0123;", std::string(at_start) + "?;"}, {"IF;", at_start}},
       exit_not_confirmed,
       ";FN2;MC0123;",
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
    serial.line.failing_writes = {3};
    EXPECT_EQ(run({"1", "2"}, terminal, serial, confirm.settings), exit_failed);
    EXPECT_EQ(serial.line.sent, ";RX");
    // Only the wait for a quiet line before the text; nothing after it.
    EXPECT_EQ(serial.line.read_bounds.size(), 1u);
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
                 ";RX;",
                 not_confirmed + "cannot ask the radio: Input/output error\n"};
    const ConfirmVariable confirm("1");
    console::FakeTerminal terminal;
    serial::FakeSerialService serial;
    serial.line.failing_writes = {4};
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
  EXPECT_EQ(line.sent, "IF;IF;");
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
    EXPECT_EQ(line.sent, waits_before_stop == 0 ? "" : "IF;");
  }
}

}  // namespace
}  // namespace zorvik::run
