/*
 * Holds, for each command number and radio family, the text to send, the report that should follow
 * and the source both rest on. The commands are written out as rows of constants, with small
 * helpers for the entries that many families share. At compile time the rows are packed into
 * blocks of characters, and each text becomes a span, a position and a length, in its block.
 * Command::label and Command::on turn spans back into views at run time, and command_source does
 * the same on a block of its own. The order carries meaning: a row's place is its command number,
 * and a column's place is its family.
 */
#include "commands/command_table.h"

namespace zorvik::commands {

namespace {

// Sources: files under rigs/kenwood/ (and simulators/) of Hamlib
// (github.com/Hamlib/Hamlib) at commit 8319dc5d5, "file:line"; "#n" is a
// Hamlib issue that shows a radio's traffic.

// The table as it is written: each text with its reading and source.
struct Written {
  // A fixed row's text is sent as it stands, while the other rows have places in braces for
  // fill_pattern. An empty text is how lacks marks a command the family does not have.
  std::string_view text;
  // Where the value to expect comes from the run, as with a mode or a channel, this names only the
  // query and the builder has to add the value.
  ExpectedReport report;
  // Packed apart from the text, so it never gets into a Command. An entry made by lacks has one
  // too, and there it gives the reason for the gap.
  std::string_view source;
};
using Texts = std::array<Written, family_count>;
// One command on all families. Its number is not written in it but follows from its place in rows,
// so a row put in or taken out renumbers the ones after it.
struct Row {
  std::string_view label;
  Builder builder;
  // One entry for each family, in the order given above rows. A list that is one entry short still
  // compiles: the later families move up a column and the last one gets an empty text, so a family
  // without the command needs its lacks entry.
  Texts texts;
};

constexpr Written text(std::string_view sent, ExpectedReport report, std::string_view source) {
  return {sent, report, source};
}
// No radio of the family takes the command, as far as the sources tell.
constexpr Written lacks(std::string_view source) { return {"", {}, source}; }

// The command leaves nothing the radio reports: the answer to "ID;" shows
// that it is there and took the line.
constexpr ExpectedReport identity() { return {}; }

// What the IF answer shows after the text.
constexpr ExpectedReport shows(std::optional<int> Expected::*field, int value) {
  // The IF answer is the query here. The expected value goes in through the pointer to member, so
  // one helper serves the VFO function and the offset alike, and a field not named here is not set
  // by it.
  ExpectedReport report{Query::status, {}, Step::none, 0};
  report.expected.*field = value;
  return report;
}
// The type of the member picks the overload: &Expected::rit is an optional bool and comes here,
// &Expected::function is an optional int and goes to the one above.
constexpr ExpectedReport shows(std::optional<bool> Expected::*field, bool value) {
  ExpectedReport report{Query::status, {}, Step::none, 0};
  report.expected.*field = value;
  return report;
}
// What the answer to another query shows.
constexpr ExpectedReport reads(Query query, std::optional<bool> Expected::*field, bool value) {
  // As shows for a yes or no, but with the query chosen by the row: the lock is read with
  // Query::lock, the tuner with Query::tuner.
  ExpectedReport report{query, {}, Step::none, 0};
  report.expected.*field = value;
  return report;
}
// The whole number form serves the TS-990's receiver choice, where 0 stands for Main and 1 for
// Sub, as in the texts CB0 and CB1.
constexpr ExpectedReport reads(Query query, std::optional<int> Expected::*field, int value) {
  ExpectedReport report{query, {}, Step::none, 0};
  report.expected.*field = value;
  return report;
}
// A TS-990 query, for a builder to fill in.
constexpr ExpectedReport asks(Query query) { return {query, {}, Step::none, 0}; }
// VFO A, and split on or off.
constexpr ExpectedReport split_from_vfo_a(bool on) {
  // Both facts are checked in the one IF answer: function 0 for the FN0 or FR0 that starts the
  // text, and split for the SP or FT that follows it.
  ExpectedReport report = shows(&Expected::function, 0);
  report.expected.split = on;
  return report;
}
// A change from the state the IF answer showed before the text, of
// `step_hz` (0: in the right direction).
constexpr ExpectedReport steps(Step step, int step_hz) {
  // The expected values stay empty, because the right outcome depends on the state before: with
  // offset_up and 10, an offset of 20 Hz should read 30 afterwards. With 0 a reading of 40 would
  // do as well, since only the direction counts.
  return {Query::status, {}, step, step_hz};
}
// The IF answer, for a builder to fill in.
constexpr ExpectedReport status() { return {Query::status, {}, Step::none, 0}; }
// Like asks, it leaves the value open, here the frequency. The query has to name the VFO that the
// text sets: vfo_a goes with FA and vfo_b with FB.
constexpr ExpectedReport vfo(Query query) { return {query, {}, Step::none, 0}; }

// The TS-990's IF answer is not documented (#899); Hamlib reads it by CB;,
// TB;, OM0; and MN0; instead, and what those do not show by its identity.

using F = Written;

// For texts that need no value. dispatch copies them without a call to fill_pattern, so a place in
// braces would be sent to the radio as it is written.
constexpr Row fixed(std::string_view label, Texts texts) { return {label, Builder::fixed, texts}; }
constexpr Row built(std::string_view label, Builder builder, Texts texts) {
  // The builder named here decides which function dispatch calls, and so which values are obtained
  // before the places in the text are filled.
  return {label, builder, texts};
}
// The same text and reading on every family (the TS-990's by identity).
constexpr Texts everywhere(std::string_view sent, std::string_view source) {
  const F all = text(sent, identity(), source);
  // Eight entries, one for each family. A new family needs one more here and in frequency, dial,
  // switched and offset, which list theirs by hand as well.
  return {all, all, all, all, all, all, all, all};
}

// Fills the numbers 27 to 35, so that the tuner's row comes out at 36, the highest command. Its
// label is empty, but its text is not, so it does not look like a command the family lacks.
constexpr Row reserved = fixed("", everywhere(";;", "reserved: an empty command"));

// The frequency: "F%c%011d" on every family (kenwood.c:2015; ic10.c:447-482),
// read back with FA;/FB; (kenwood.c:2168-2177).
constexpr Texts frequency(std::string_view sent, Query query) {
  // The text keeps its {hz} place, which the frequency builder must fill, and the query reads back
  // the same VFO.
  const F all = text(sent, vfo(query), "kenwood.c:2015, read kenwood.c:2168");
  return {all, all, all, all, all, all, all, all};
}

// The dial (UP/DN, kenwood.c:5727-5730): on a TS-440 one step is 10 Hz; on
// the others Hamlib names no step, and the TS-890's depends on its step
// setting (simts890.c:651-669), so the direction is checked.
constexpr Texts dial(std::string_view sent, Step step) {
  // Shared by the six families from the TS-450 to the TS-890. Its step of 0 asks only for a move
  // in the right direction, while the TS-440 entry below asks for exactly 10 Hz.
  const F later = text(sent, steps(step, 0), "kenwood.c:5727-5730; vfo_ops UP|DOWN");
  return {text(sent, steps(step, 10), "ts440.c:39 (UP|DOWN), kenwood.c:5727-5730"),
          later,
          later,
          later,
          later,
          later,
          later,
          lacks("ts990s.c:44: no UP/DOWN in TS990S_VFO_OP")};
}

// RIT/XIT on and off: "RT%c"/"XT%c" (kenwood.c:4441, 4445), read at IF[23]
// and IF[24] (kenwood.c:6270-6288).
constexpr Texts switched(std::string_view sent, std::optional<bool> Expected::*field, bool on,
                         std::string_view source) {
  // One entry does for seven families, as the text and the place of the flag in the IF answer are
  // the same for them. The row must pass a matching pair: RT1 with true, RT0 with false.
  const F all = text(sent, shows(field, on), source);
  return {all, all, all, all, all, all, all, lacks("ts990s.c:40: no RIT or XIT in its functions")};
}

// RIT up/down one step: a bare RU/RD moves 10 Hz (kenwood.c:2235 "can only
// move by 10 Hz"; ts570.c:830; ts2000.txt:162 "ru; will add 10Hz"), but 20
// Hz on the TS-850 (ts850.c:303), so the TS-450 family checks the
// direction. The later radios take the step in Hz, "R%c%05d" (ts480.c:823,
// ts590.c:1144, kenwood.c:2349).
constexpr Texts offset(std::string_view bare, std::string_view digits, Step step) {
  // Both forms ask for the same 10 Hz: RU alone moves by the radio's own step, RU00010 names the
  // step in five digits. The first four families get the bare form and the last four the one with
  // digits.
  const F later = text(digits, steps(step, 10), "ts480.c:823, ts590.c:1144, kenwood.c:2349");
  return {text(bare, steps(step, 10), "kenwood.c:2235, 2314"),
          text(bare, steps(step, 0), "kenwood.c:2314; 20 Hz on the TS-850, ts850.c:303"),
          text(bare, steps(step, 10), "ts570.c:830, 890"),
          text(bare, steps(step, 10), "ts2000.txt:162-163"),
          later,
          later,
          text(digits, steps(step, 10), "ts890s.c:665 -> kenwood.c:2349"),
          text(digits, identity(), "ts990s.c:346 -> kenwood.c:2349; IF not documented (#899)")};
}

// Order of each row: ts440, ts450, ts570, ts2000, ts480, ts590, ts890, ts990.
// The TS-440 family's texts are the IC-10 protocol's (ic10.c, ts440.c).
constexpr std::array<Row, highest_command + 1> rows = {{
    fixed("EXIT", everywhere(";;", "an empty command")),
    fixed("VOICE RECALL",
          {text(";VR;", identity(), "the TS-440's VS-1 voice recall"),
           text(";VR;", identity(), "kenwood.c:6117, ts450s.c:63 \"Voice recall\""),
           lacks("ts570.c: no voice recall"), lacks("no VR in ts2000.c (PB plays messages)"),
           lacks("no VR in ts480.c (PB plays messages)"),
           lacks("no VR in ts590.c (PB plays messages)"),
           lacks("no VR in ts890s.c (PB plays messages)"),
           lacks("no VR in ts990s.c (PB plays messages)")}),
    fixed("RECEIVE",
          {text(";RX;", shows(&Expected::transmitting, false), "ic10.c:576-600, IF[28]"),
           text(";RX;", shows(&Expected::transmitting, false), "kenwood.c:5188, IF[28] 5141"),
           text(";RX;", shows(&Expected::transmitting, false), "kenwood.c:5188, IF[28] 5141"),
           text(";RX;", shows(&Expected::transmitting, false), "kenwood.c:5164, IF[28] 5141"),
           text(";RX;", shows(&Expected::transmitting, false), "kenwood.c:5188, IF[28] 5141"),
           text(";RX;", shows(&Expected::transmitting, false), "kenwood.c:5188, IF[28] 5141"),
           text(";RX;", shows(&Expected::transmitting, false), "kenwood.c:5188, IF[28] 5141"),
           text(";RX;", identity(), "kenwood.c:5188; no get_ptt in ts990s.c")}),
    fixed("TRANSMIT",
          {text(";TX;", shows(&Expected::transmitting, true), "ic10.c:576-600, IF[28]"),
           text(";TX;", shows(&Expected::transmitting, true), "kenwood.c:5176, IF[28] 5141"),
           text(";TX;", shows(&Expected::transmitting, true), "kenwood.c:5176, IF[28] 5141"),
           text(";TX;", shows(&Expected::transmitting, true),
                "#2093: TX; keyed two TS-2000s (kenwood.c:5160 adds VX0)"),
           text(";TX;", shows(&Expected::transmitting, true), "kenwood.c:5176, IF[28] 5141"),
           text(";TX;", shows(&Expected::transmitting, true), "kenwood.c:5176, IF[28] 5141"),
           text(";TX;", shows(&Expected::transmitting, true), "kenwood.c:5176, IF[28] 5141"),
           text(";TX;", identity(), "kenwood.c:5176; no get_ptt in ts990s.c")}),
    fixed("SELECT VFO A",
          {text(";FN0;", shows(&Expected::function, 0), "ic10.c:196-213, IF[30]"),
           text(";FR0;", shows(&Expected::function, 0), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR0;", shows(&Expected::function, 0), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR0;", shows(&Expected::function, 0), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR0;", shows(&Expected::function, 0), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR0;", shows(&Expected::function, 0), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR0;", shows(&Expected::function, 0), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";CB0;", reads(Query::receiver, &Expected::function, 0),
                "kenwood.c:1527, the Main receiver (ts990s.c:352), read CB; 1548")}),
    built("SET VFO A FREQUENCY", Builder::vfo_a_frequency, frequency(";FA{hz};", Query::vfo_a)),
    fixed("SELECT VFO B",
          {text(";FN1;", shows(&Expected::function, 1), "ic10.c:196-213, IF[30]"),
           text(";FR1;", shows(&Expected::function, 1), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR1;", shows(&Expected::function, 1), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR1;", shows(&Expected::function, 1), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR1;", shows(&Expected::function, 1), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR1;", shows(&Expected::function, 1), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";FR1;", shows(&Expected::function, 1), "kenwood.c:1405, IF[30] 1911-1932"),
           text(";CB1;", reads(Query::receiver, &Expected::function, 1),
                "kenwood.c:1527, the Sub receiver (ts990s.c:352), read CB; 1548")}),
    built("SET VFO B FREQUENCY", Builder::vfo_b_frequency, frequency(";FB{hz};", Query::vfo_b)),
    built("MODE SETTING", Builder::mode_setting,
          {text(";MD{mode};", status(), "ic10.c:378-407, IF[29]"),
           text(";MD{mode};", status(), "kenwood.c:2656, IF[29] (ts450s.c:242)"),
           text(";MD{mode};", status(), "ts570.c:203, IF[29]"),
           text(";MD{mode};", status(), "kenwood.c:2656, IF[29]"),
           text(";MD{mode};", status(), "kenwood.c:2656, IF[29]"),
           text(";MD{mode};", status(), "ts590.c:249-252 (MD where SF fails), IF[29]"),
           text(";MD{mode};", status(),
                "Hamlib 4.5.4's MD, working on the TS-890 (#1380); letters from 10, "
                "kenwood.c:2552-2559; IF[29] a hex digit (simts890.c:232)"),
           text(";OM0{mode};", asks(Query::mode),
                "kenwood.c:2614 (P1 ignored, #1291), read OM0; 2907")}),
    fixed("DIAL UP 10hz", dial(";UP;", Step::dial_up)),
    fixed("DIAL DOWN 10hz", dial(";DN;", Step::dial_down)),
    fixed("DIAL LOCK ON",
          {text(";LK1;", identity(), "ts440.c:33 (set only, no get_func: ts440.c:80)"),
           text(";LK1;", reads(Query::lock, &Expected::locked, true),
                "kenwood.c:4433, read LK; 4583 (ts450s.c:33; not on the TS-950)"),
           text(";LK1;", reads(Query::lock, &Expected::locked, true),
                "ts570.c:35 -> kenwood.c:4433, 4583"),
           text(";LK11;", reads(Query::lock, &Expected::locked, true), "ts2000.c:340-341, 375-380"),
           text(";LK11;", reads(Query::lock, &Expected::locked, true), "ts480.c:260-261, 295-300"),
           text(";LK10;", reads(Query::lock, &Expected::locked, true), "ts590.c:476, 515-520"),
           lacks("ts890s.c:40: no LOCK in TS890_FUNC_ALL"),
           lacks("ts990s.c:40: no LOCK in its functions")}),
    fixed(
        "DIAL LOCK OFF",
        {text(";LK0;", identity(), "ts440.c:33 (set only, no get_func: ts440.c:80)"),
         text(";LK0;", reads(Query::lock, &Expected::locked, false),
              "kenwood.c:4433, read LK; 4583 (ts450s.c:33; not on the TS-950)"),
         text(";LK0;", reads(Query::lock, &Expected::locked, false),
              "ts570.c:35 -> kenwood.c:4433, 4583"),
         text(";LK00;", reads(Query::lock, &Expected::locked, false), "ts2000.c:340-341, 375-380"),
         text(";LK00;", reads(Query::lock, &Expected::locked, false), "ts480.c:260-261, 295-300"),
         text(";LK00;", reads(Query::lock, &Expected::locked, false), "ts590.c:476, 515-520"),
         lacks("ts890s.c:40: no LOCK in TS890_FUNC_ALL"),
         lacks("ts990s.c:40: no LOCK in its functions")}),
    built("WRITE MEMORY CHANNEL", Builder::memory_write,
          {text(";FN0;MW0 {ch}{hz}{mode}0    ;FN2;MC0{ch};", status(),
                "ic10.c:784-789 (MW0 P1, channel, Hz, mode, 0, 4 blanks); IF[26..30]"),
           text(";MW0 {ch2}{hz}{mode}0000 ;MW1 {ch2}0000000000000000 ;FR2;MC {ch2};", status(),
                "kenwood.c:6073-6102 (MW0, then MW1 with no split), FR2 1405, MC 5794"),
           text(";MW0 {ch2}{hz}{mode}0000 ;MW1 {ch2}0000000000000000 ;FR2;MC {ch2};", status(),
                "ts570.c:726-736, MW1 as kenwood.c:6095-6102, FR2 1405, MC 5794"),
           text(";MW0{ch3}{hz}{mode}00000000000000000000000;FR2;MC {ch2};", status(),
                "ts2000.c:1478-1646 (no tone, no shift, no name), FR2 kenwood.c:1405, MC 5794"),
           lacks("ts480.c: no set_mem or set_channel"), lacks("ts590.c: no set_channel (no MW)"),
           lacks("ts890s.c:567-571: voice and morse channels only"),
           lacks("ts990s.c: no set_channel (no MW)")}),
    fixed("SELECT MEMORY",
          {text(";FN2;", shows(&Expected::function, 2), "ic10.c:203, IF[30]"),
           text(";FR2;", shows(&Expected::function, 2), "kenwood.c:1353-1354, 1405, IF[30]"),
           text(";FR2;", shows(&Expected::function, 2), "kenwood.c:1353-1354, 1405, IF[30]"),
           text(";FR2;", shows(&Expected::function, 2), "kenwood.c:1353-1354, 1405, IF[30]"),
           lacks("ts480.c:43: VFO A and B only"),
           text(";FR2;", shows(&Expected::function, 2), "ts590.c:41 (MEM), kenwood.c:1405"),
           lacks("ts890s.c:31: VFO A and B only"),
           lacks("kenwood.c:1502-1528: Main and Sub only; memories by MN")}),
    fixed("RIT ON", switched(";RT1;", &Expected::rit, true, "kenwood.c:4441, IF[23] 6287")),
    fixed("RIT OFF", switched(";RT0;", &Expected::rit, false, "kenwood.c:4441, IF[23] 6287")),
    fixed("RIT UP 10hz", offset(";RU;", ";RU00010;", Step::offset_up)),
    fixed("RIT DOWN 10hz", offset(";RD;", ";RD00010;", Step::offset_down)),
    fixed("RIT CLEAR",
          {text(";RC;", shows(&Expected::offset_hz, 0), "the IC-10 RC, IF[18..22]"),
           text(";RC;", shows(&Expected::offset_hz, 0), "ts850.c:296, IF offset"),
           text(";RC;", shows(&Expected::offset_hz, 0), "ts570.c:823, IF offset"),
           text(";RC;", shows(&Expected::offset_hz, 0), "ts2000.c:981, IF offset"),
           text(";RC;", shows(&Expected::offset_hz, 0), "ts480.c:801, IF offset"),
           text(";RC;", shows(&Expected::offset_hz, 0), "ts590.c:1122, IF offset"),
           text(";RC;", shows(&Expected::offset_hz, 0), "simts890.c:1102-1106, IF offset"),
           lacks("ts990s.c: kenwood_set_rit_new sends no RC")}),
    fixed(
        "SPLIT ON",
        {text(";FN0;SP1;", split_from_vfo_a(true), "ic10.c:284-289, IF[30], IF[32]"),
         text(";FR0;FT1;", split_from_vfo_a(true), "kenwood.c:1615-1628, IF[32] 1781"),
         text(";FR0;FT1;", split_from_vfo_a(true), "ts570.c:571-683 (FR, then FT), IF[32]"),
         text(";FR0;FT1;", split_from_vfo_a(true), "kenwood.c:1615-1628; ts2000.txt:83-104"),
         text(";FR0;FT1;", split_from_vfo_a(true), "kenwood.c:1615-1628, IF[32] 1781"),
         text(";FR0;FT1;", split_from_vfo_a(true), "kenwood.c:1615-1628, IF[32] 1781"),
         text(";FR0;FT1;", split_from_vfo_a(true), "kenwood.c:1615-1628, IF[32] (simts890.c:235)"),
         text(";CB0;TB1;", reads(Query::transmit, &Expected::split, true),
              "kenwood.c:1573-1582 (Rx Main, Tx Sub), read TB; ts990s.c:781-791")}),
    fixed(
        "SPLIT OFF",
        {text(";FN0;SP0;", split_from_vfo_a(false), "ic10.c:284-289, IF[30], IF[32]"),
         text(";FR0;FT0;", split_from_vfo_a(false), "kenwood.c:1615-1640, IF[32] 1781"),
         text(";FR0;FT0;", split_from_vfo_a(false), "ts570.c:571-683 (FR, then FT), IF[32]"),
         text(";FR0;FT0;", split_from_vfo_a(false), "kenwood.c:1615-1640; ts2000.txt:83-104"),
         text(";FR0;FT0;", split_from_vfo_a(false), "kenwood.c:1615-1640, IF[32] 1781"),
         text(";FR0;FT0;", split_from_vfo_a(false), "kenwood.c:1615-1640, IF[32] 1781"),
         text(";FR0;FT0;", split_from_vfo_a(false), "kenwood.c:1615-1640, IF[32] (simts890.c:235)"),
         text(";TB0;", reads(Query::transmit, &Expected::split, false),
              "kenwood.c:1582, read TB; ts990s.c:781-791")}),
    fixed("SCAN ON",
          {text(";SC1;", shows(&Expected::scanning, true), "ts440.c:172 -> kenwood.c:2382, IF[31]"),
           text(";SC1;", shows(&Expected::scanning, true),
                "ts450s.c:264 -> kenwood.c:2382 (not on the TS-850 or TS-950), IF[31]"),
           text(";SC1;", shows(&Expected::scanning, true),
                "ts570.c:1086 -> kenwood.c:2382 (not on the TS-870), IF[31]"),
           text(";SC1;", shows(&Expected::scanning, true), "ts2000.c:1926 -> kenwood.c:2382"),
           text(";SC1;", shows(&Expected::scanning, true), "kenwood.c:2382, IF[31]"),
           text(";SC1;", shows(&Expected::scanning, true), "ts590.c:2337 -> kenwood.c:2382"),
           text(";SC1;", shows(&Expected::scanning, true), "ts890s.c:694 -> kenwood.c:2382"),
           text(";SC01;", identity(), "kenwood.c:2377")}),
    fixed(
        "SCAN OFF",
        {text(";SC0;", shows(&Expected::scanning, false), "ts440.c:172 -> kenwood.c:2382, IF[31]"),
         text(";SC0;", shows(&Expected::scanning, false),
              "ts450s.c:264 -> kenwood.c:2382 (not on the TS-850 or TS-950), IF[31]"),
         text(";SC0;", shows(&Expected::scanning, false),
              "ts570.c:1086 -> kenwood.c:2382 (not on the TS-870), IF[31]"),
         text(";SC0;", shows(&Expected::scanning, false), "ts2000.c:1926 -> kenwood.c:2382"),
         text(";SC0;", shows(&Expected::scanning, false), "kenwood.c:2382, IF[31]"),
         text(";SC0;", shows(&Expected::scanning, false), "ts590.c:2337 -> kenwood.c:2382"),
         text(";SC0;", shows(&Expected::scanning, false), "ts890s.c:694 -> kenwood.c:2382"),
         text(";SC00;", identity(), "kenwood.c:2377")}),
    fixed("XIT ON", switched(";XT1;", &Expected::xit, true, "kenwood.c:4445, IF[24] 6276")),
    fixed("XIT OFF", switched(";XT0;", &Expected::xit, false, "kenwood.c:4445, IF[24] 6276")),
    built("SELECT MEMORY CHANNEL", Builder::memory_select,
          {text(";FN2;MC0{ch};", status(), "ic10.c:637-647, IF[26..27], IF[30]"),
           text(";FR2;MC {ch2};", status(), "kenwood.c:1405, 5794 (ts450s.c:257), IF[26..27]"),
           text(";FR2;MC {ch2};", status(), "kenwood.c:1405, 5794 (ts570.c:1078), IF[26..27]"),
           text(";FR2;MC {ch2};", status(), "kenwood.c:1405, 5794 (ts2000.c:1927), IF[26..27]"),
           lacks("ts480.c: no set_mem"),
           text(";FR2;MC {ch2};", status(), "kenwood.c:1405, 5794 (ts590.c:2139), IF[26..27]"),
           lacks("ts890s.c:567-571: voice and morse channels only"),
           text(";MN0{ch3};", asks(Query::channel),
                "kenwood.c:5785 (Main receiver), read MN0; 5840")}),
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    fixed("TUNE ANTENNA",
          {text(";AT1;", identity(), "the TS-440's AT1 (no tuner query)"),
           lacks("ts450s.c: no tuner"), lacks("ts570.c:40: no TUNE in TS570_VFO_OP"),
           text(";AC111;", reads(Query::tuner, &Expected::tuner_on, true),
                "ts2000.c:58 -> kenwood.c:5739, read AC; 4595-4601"),
           text(";AC111;", reads(Query::tuner, &Expected::tuner_on, true),
                "ts480.c:62 -> kenwood.c:5739, read AC; 4595-4601"),
           text(";AC111;", reads(Query::tuner, &Expected::tuner_on, true),
                "ts590.c:54 -> kenwood.c:5739, read AC; ts590.c:526-531"),
           text(";AC111;", reads(Query::tuner, &Expected::tuner_on, true),
                "ts890s.c:42 -> kenwood.c:5739, read AC; 4595-4601"),
           text(";AC111;", identity(), "ts990s.c:44 -> kenwood.c:5739 (no tuner query)")}),
}};

// The rows packed: every label and text in one block of characters, and
// the sources in another, which only command_source reads.
template <std::size_t size>
struct Characters {
  // Set to zeros at first, because a constant may not hold uninitialised characters; add then
  // writes over them from the front.
  std::array<char, size> chars{};
  // The number of characters stored so far, which is also the position the next text will get.
  std::size_t used = 0;

  // Puts a text behind those already there and returns where it lies. Row 0 shows the count: EXIT
  // gets position 0 and size 4, its eight texts of two characters take 4 to 19, and the label
  // VOICE RECALL gets position 20 and size 12. Equal texts are stored each time they come, just as
  // the size was counted. An empty text takes no room and gets a span of size 0.
  constexpr TextSpan add(std::string_view s) {
    // Not a constant (and so no program) where a span cannot hold the text.
    if (s.size() > 0xff || used + s.size() > 0xffff) throw "a TextSpan holds the text";
    // The casts lose nothing after the check above: a size up to 255 fits in 8 bits and a position
    // up to 65535 in 16.
    const TextSpan span{static_cast<std::uint16_t>(used), static_cast<std::uint8_t>(s.size())};
    // The block has to be sized for all that is added. A write past its end is not a constant
    // expression either, so a wrong size stops the build.
    for (const char c : s) chars[used++] = c;
    return span;
  }
  // The view points into this object and is good only as long as the object lives. That is why the
  // blocks read at run time are static.
  constexpr std::string_view at(TextSpan span) const { return {chars.data() + span.at, span.size}; }
};

// The block's size is a template argument and must be known before anything is packed, so the rows
// are walked twice. This walk must count just what packed adds, the labels and the texts: a string
// left out here would not fit there.
constexpr std::size_t table_size = [] {
  std::size_t total = 0;
  for (const Row& row : rows) {
    total += row.label.size();
    for (const Written& written : row.texts) total += written.text.size();
  }
  return total;
}();

// Counts the sources alone, the same strings that command_source adds to its own block.
constexpr std::size_t sources_size = [] {
  std::size_t total = 0;
  for (const Row& row : rows) {
    for (const Written& written : row.texts) total += written.source.size();
  }
  return total;
}();

// The commands hold positions in these characters and no pointers. Both parts can therefore be
// copied to different places, and the spans still fit any copy of the same block.
struct Packed {
  Characters<table_size> characters;
  std::array<Command, highest_command + 1> commands{};
};

// The lambda runs during compilation, so the program has no table to build when it starts, and a
// text too long for its span is found in the build.
constexpr Packed packed = [] {
  Packed result;
  for (std::size_t number = 0; number < rows.size(); ++number) {
    const Row& row = rows[number];
    Command& command = result.commands[number];
    // The label goes in first and the eight texts follow, row by row. Nothing depends on that
    // order, since each string is found by its own span.
    command.label_span = result.characters.add(row.label);
    command.builder = row.builder;
    for (std::size_t family = 0; family < family_count; ++family) {
      // The column number becomes the index that Command::on gets by casting a Family, so the
      // values of Family must run in the order of the columns.
      command.texts[family] = result.characters.add(row.texts[family].text);
      command.reports[family] = row.texts[family].report;
    }
  }
  return result;
}();

// The sources with their spans, by command number and then by family. They lie outside Packed, so
// that neither command_table nor the block of texts carries them.
struct Sources {
  Characters<sources_size> characters;
  std::array<std::array<TextSpan, family_count>, highest_command + 1> spans{};
};

// The copy the program reads: a constant, with no relocations.
const Characters<table_size> characters = packed.characters;

}  // namespace

// Its spans were made for packed.characters and are read against characters, a copy of that block.
// The two must come from the same packing, or labels and texts would be cut at the wrong places.
const std::array<Command, highest_command + 1> command_table = packed.commands;

// The view does not end in a zero character: behind EXIT the block goes straight on with the next
// text. A caller that needs a C string has to copy it first, and a reserved number gives an empty
// view.
std::string_view Command::label() const { return characters.at(label_span); }

// Puts the text and the report of one family together again. The cast index is not checked, so
// family must be one of the families the table has a column for. The text points into the static
// block and stays good for the whole run.
FamilyText Command::on(Family family) const {
  const auto index = static_cast<std::size_t>(family);
  return {characters.at(texts[index]), reports[index]};
}

std::string_view command_source(int number, Family family) {
  // Static, because the view returned below points into it and must outlive the call, and
  // constexpr, so that the packing is done in the build and not on the first call.
  static constexpr Sources sources = [] {
    Sources result;
    for (std::size_t n = 0; n < rows.size(); ++n) {
      for (std::size_t f = 0; f < family_count; ++f) {
        // The span is stored under the same two indexes as the entry in rows, so a lookup by
        // number and family finds the source of just that text.
        result.spans[n][f] = result.characters.add(rows[n].texts[f].source);
      }
    }
    return result;
  }();
  // The number is an index without a check and must lie in 0 to 36, as for command_table.
  const auto n = static_cast<std::size_t>(number);
  return sources.characters.at(sources.spans[n][static_cast<std::size_t>(family)]);
}

std::string_view tuner_suffix(Family family) {
  // The tuner's row is found by being the last one, here as in not_on_radio_line. A command added
  // behind it would change what both of them read.
  const std::string_view tune = command_table[highest_command].on(family).text;
  // Takes off the leading semicolon, so that the rest can follow a text that already ends in one:
  // ;AT1; gives AT1; and ;AC111; gives AC111;. The test for empty is needed for the TS-450 and
  // TS-570 families, which have no tuner text, because substr(1) throws on an empty view.
  return tune.empty() ? tune : tune.substr(1);
}

}  // namespace zorvik::commands
