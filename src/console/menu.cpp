/*
 * Draws the two-column menu from the command table and reads the user's choice. show_menu repeats
 * the cycle of menu, selection and help page until the selection is a command number or the input
 * ends. Both kinds of reply come through the same TokenReader, and the end of input at either
 * prompt ends the cycle.
 */
#include "console/menu.h"

#include <cstdio>
#include <string>

#include "commands/command_table.h"
#include "zorvik_version.h"

namespace zorvik::console {

namespace {

// The right column adds this to the row, so row 1 pairs items 1 and 19, and the table must reach
// index 36; item() does not check.
constexpr int rows = 18;

// "%2d - " then the label: the number right-aligned in two characters.
std::string item(int number) {
  char head[16];  // room for any int, so no build warns of truncation
  std::snprintf(head, sizeof head, "%2d - ", number);
  return head + std::string(commands::command_table[static_cast<std::size_t>(number)].label());
}

std::string menu_screen() {
  std::string screen(21, ' ');
  screen += "ZORVIK  Version " ZORVIK_VERSION "\n\n";
  for (int row = 1; row <= rows; ++row) {
    // The left item fills 35 characters, so the right column starts at the
    // 36th whatever the label's length.
    std::string left = item(row);
    // The number and dash take 5 characters, which leaves 30 for the label; a longer one is cut.
    left.resize(35, ' ');
    screen += left + item(row + rows) + "\n";
  }
  screen += "\n      0 - EXIT            99 - HELP\n";
  return screen;
}

constexpr const char* help_page =
    "This program was written with the handicapped operator in mind. All\n"
    "commands can be sent from the numeric keypad.\n"
    "\n"
    "ZORVIK is a program written to control the KENWOOD 440 and other KENWOOD\n"
    "radios. Entering a negative value for the frequency will turn on the tuner\n"
    "for radios allowing this command. COM1 through COM4 are supported\n"
    "\n"
    "All commands may also be sent from the command line which makes the\n"
    "program useful in conjunction with PACKET BBS software to change\n"
    "frequency automatically in the FWD file.\n"
    "\n"
    "Any suggestions for improvement are welcome!\n"
    "\n"
    "EXAMPLE:\n"
    "ZORVIK 1 13 9 14111.510 1\n"
    "--^--- ^ ^  ^ ----^---- ^\n"
    "  |    | |  |     |     |--MODE\n"
    "  |    | |  |     |--FREQUENCY IN Khz\n"
    "  |    | |  |--MEMORY CHANNEL # TO BE WRITTEN\n"
    "  |    | |--WRITE MEMORY CHANNEL (ZORVIK menu option 13)\n"
    "  |    |--SETS OUTPUT TO COM1\n"
    "  |-- run ZORVIK,\n"
    "\n"
    "Press 1 to return to the MAIN MENU: ";

}  // namespace

bool Menu::show_menu(std::int16_t& command, std::string_view notice) {
  const std::string screen = menu_screen();
  for (;;) {
    terminal_.clear();
    if (!notice.empty()) terminal_.report(notice);
    terminal_.write(screen);
    // A reply that is not a number keeps the earlier value, which is then tested again: after 99,
    // a letter brings the help page back.
    if (!ask_selection(command)) return false;
    if (commands::is_command_number(command)) return true;
    if (!show_help()) return false;
  }
}

bool Menu::ask_selection(std::int16_t& command) {
  terminal_.write("\nMake your selection: ");
  const TokenReader::Integer reply = reader_.read_integer(2);
  if (reply.status == TokenReader::Status::end_of_input) return false;
  if (reply.status == TokenReader::Status::value) {
    // Two characters can give at most 99, so the narrowing loses nothing.
    command = static_cast<std::int16_t>(reply.value);
  }
  return true;
}

bool Menu::show_help() {
  terminal_.clear();
  terminal_.write(help_page);
  std::string word;
  return reader_.read_word(word) == TokenReader::Status::value;
}

}  // namespace zorvik::console
