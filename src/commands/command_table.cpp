#include "commands/command_table.h"

namespace zorvik::commands {

namespace {
constexpr Command fixed(std::string_view label, std::string_view text) {
  return {label, text, Builder::fixed};
}
constexpr Command built(std::string_view label, Builder builder) { return {label, "", builder}; }
constexpr Command reserved = fixed("", ";;");
}  // namespace

// Split on and off select VFO A before the split command, as the radio wants
// the split set from VFO A.
const std::array<Command, highest_command + 1> command_table = {{
    fixed("EXIT", ";;"),
    fixed("VOICE RECALL", ";VR;"),
    fixed("RECEIVE", ";RX;"),
    fixed("TRANSMIT", ";TX;"),
    fixed("SELECT VFO A", ";FN0;"),
    built("SET VFO A FREQUENCY", Builder::vfo_a_frequency),
    fixed("SELECT VFO B", ";FN1;"),
    built("SET VFO B FREQUENCY", Builder::vfo_b_frequency),
    built("MODE SETTING", Builder::mode_setting),
    fixed("DIAL UP 10hz", ";UP;"),
    fixed("DIAL DOWN 10hz", ";DN;"),
    fixed("DIAL LOCK ON", ";LK1;"),
    fixed("DIAL LOCK OFF", ";LK0;"),
    built("WRITE MEMORY CHANNEL", Builder::memory_write),
    fixed("SELECT MEMORY", ";FN2;"),
    fixed("RIT ON", ";RT1;"),
    fixed("RIT OFF", ";RT0;"),
    fixed("RIT UP 10hz", ";RU;"),
    fixed("RIT DOWN 10hz", ";RD;"),
    fixed("RIT CLEAR", ";RC;"),
    fixed("SPLIT ON", ";FN0;SP1;"),
    fixed("SPLIT OFF", ";FN0;SP0;"),
    fixed("SCAN ON", ";SC1;"),
    fixed("SCAN OFF", ";SC0;"),
    fixed("XIT ON", ";XT1;"),
    fixed("XIT OFF", ";XT0;"),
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
