#include "commands/command_table.h"

namespace zorvik::commands {

namespace {
constexpr Command fixed(std::string_view label, std::string_view text, ExpectedReport report = {}) {
  return {label, text, Builder::fixed, report};
}
constexpr Command built(std::string_view label, Builder builder) {
  return {label, "", builder, {}};
}
constexpr Command reserved = fixed("", ";;");

// What the IF answer shows after the text.
constexpr ExpectedReport shows(std::optional<int> Expected::*field, int value) {
  ExpectedReport report{Query::status, {}, Step::none};
  report.expected.*field = value;
  return report;
}
constexpr ExpectedReport shows(std::optional<bool> Expected::*field, bool value) {
  ExpectedReport report{Query::status, {}, Step::none};
  report.expected.*field = value;
  return report;
}
// The function VFO A, and split on or off.
constexpr ExpectedReport split_from_vfo_a(bool on) {
  ExpectedReport report = shows(&Expected::function, 0);
  report.expected.split = on;
  return report;
}
// A change from the state the IF answer showed before the text.
constexpr ExpectedReport steps(Step step) { return {Query::status, {}, step}; }
}  // namespace

// The commands 0, 1, 11, 12 and 27 to 36 leave no state to read back.
// Split on and off select VFO A before the split command, as the radio wants
// the split set from VFO A.
const std::array<Command, highest_command + 1> command_table = {{
    fixed("EXIT", ";;"),
    fixed("VOICE RECALL", ";VR;"),
    fixed("RECEIVE", ";RX;", shows(&Expected::transmitting, false)),
    fixed("TRANSMIT", ";TX;", shows(&Expected::transmitting, true)),
    fixed("SELECT VFO A", ";FN0;", shows(&Expected::function, 0)),
    built("SET VFO A FREQUENCY", Builder::vfo_a_frequency),
    fixed("SELECT VFO B", ";FN1;", shows(&Expected::function, 1)),
    built("SET VFO B FREQUENCY", Builder::vfo_b_frequency),
    built("MODE SETTING", Builder::mode_setting),
    fixed("DIAL UP 10hz", ";UP;", steps(Step::dial_up)),
    fixed("DIAL DOWN 10hz", ";DN;", steps(Step::dial_down)),
    fixed("DIAL LOCK ON", ";LK1;"),
    fixed("DIAL LOCK OFF", ";LK0;"),
    built("WRITE MEMORY CHANNEL", Builder::memory_write),
    fixed("SELECT MEMORY", ";FN2;", shows(&Expected::function, 2)),
    fixed("RIT ON", ";RT1;", shows(&Expected::rit, true)),
    fixed("RIT OFF", ";RT0;", shows(&Expected::rit, false)),
    fixed("RIT UP 10hz", ";RU;", steps(Step::offset_up)),
    fixed("RIT DOWN 10hz", ";RD;", steps(Step::offset_down)),
    fixed("RIT CLEAR", ";RC;", shows(&Expected::offset_hz, 0)),
    fixed("SPLIT ON", ";FN0;SP1;", split_from_vfo_a(true)),
    fixed("SPLIT OFF", ";FN0;SP0;", split_from_vfo_a(false)),
    fixed("SCAN ON", ";SC1;", shows(&Expected::scanning, true)),
    fixed("SCAN OFF", ";SC0;", shows(&Expected::scanning, false)),
    fixed("XIT ON", ";XT1;", shows(&Expected::xit, true)),
    fixed("XIT OFF", ";XT0;", shows(&Expected::xit, false)),
    built("SELECT MEMORY CHANNEL", Builder::memory_select),
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    reserved,
    fixed("TUNE ANTENNA", ";AT1;"),
}};

}  // namespace zorvik::commands
