#include "console/menu.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"

namespace zorvik::console {
namespace {

struct Console {
  explicit Console(std::string input) : terminal(std::move(input)) {}
  FakeTerminal terminal;
  TokenReader reader{terminal};
  Menu menu{terminal, reader};
  run::RunState state;
};

// The menu screen as an operator sees it, written out in full.
const std::string menu_screen =
    "<CLEAR>"
    "                     ZORVIK  Version 1.1c\n"
    "\n"
    " 1 - VOICE RECALL                  19 - RIT CLEAR\n"
    " 2 - RECEIVE                       20 - SPLIT ON\n"
    " 3 - TRANSMIT                      21 - SPLIT OFF\n"
    " 4 - SELECT VFO A                  22 - SCAN ON\n"
    " 5 - SET VFO A FREQUENCY           23 - SCAN OFF\n"
    " 6 - SELECT VFO B                  24 - XIT ON\n"
    " 7 - SET VFO B FREQUENCY           25 - XIT OFF\n"
    " 8 - MODE SETTING                  26 - SELECT MEMORY CHANNEL\n"
    " 9 - DIAL UP 10hz                  27 - \n"
    "10 - DIAL DOWN 10hz                28 - \n"
    "11 - DIAL LOCK ON                  29 - \n"
    "12 - DIAL LOCK OFF                 30 - \n"
    "13 - WRITE MEMORY CHANNEL          31 - \n"
    "14 - SELECT MEMORY                 32 - \n"
    "15 - RIT ON                        33 - \n"
    "16 - RIT OFF                       34 - \n"
    "17 - RIT UP 10hz                   35 - \n"
    "18 - RIT DOWN 10hz                 36 - TUNE ANTENNA\n"
    "\n"
    "      0 - EXIT            99 - HELP\n"
    "\n"
    "Make your selection: ";

const std::string help_screen =
    "<CLEAR>"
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

TEST(Menu, ScreenLayoutAndSelection) {
  Console console("5\n");
  ASSERT_TRUE(console.menu.show_menu(console.state));
  EXPECT_EQ(console.state.command(), 5);
  EXPECT_EQ(console.terminal.output, menu_screen);
}

TEST(Menu, SelectionsOutsideTheTableShowHelpThenTheMenuAgain) {
  const struct {
    const char* input;
    int command;
    int helps;
  } cases[] = {
      {"99\n1\n2\n", 2, 1},        {"37\nx\n3\n", 3, 1}, {"-1\n1\n4\n", 4, 1},
      {"-12\n3\n", 3, 1},           // -1 shows help, and the help reply takes the 2
      {"99\n1 5\n", 5, 1},          // the help reply's line leaves 5 for the menu
      {"99\n\n\n\nok\n6\n", 6, 1},  // blank lines do not end the help wait
      {"99\n1\n98\n1\n0\n", 0, 2},
  };
  for (const auto& c : cases) {
    Console console(c.input);
    const bool chosen = console.menu.show_menu(console.state);
    std::string expected;
    for (int i = 0; i < c.helps; ++i) expected += menu_screen + help_screen;
    expected += menu_screen;
    ASSERT_TRUE(chosen) << c.input;
    EXPECT_EQ(console.state.command(), c.command) << c.input;
    EXPECT_EQ(console.terminal.output, expected) << c.input;
  }
}

TEST(Menu, TwoCharactersAtMostAndTheRestLeftForTheNextRead) {
  Console console("123\n");
  ASSERT_TRUE(console.menu.show_menu(console.state));
  EXPECT_EQ(console.state.command(), 12);
  EXPECT_EQ(console.reader.read_integer().value, 3);
}

TEST(Menu, ASelectionThatIsNotANumberLeavesTheCommandAsItWas) {
  Console console("x\n");
  ASSERT_TRUE(console.menu.show_menu(console.state));
  EXPECT_EQ(console.state.command(), 0);
}

TEST(Menu, EndOfInputAtTheSelectionOrTheHelpReplyEndsTheWait) {
  for (const char* input : {"", "\n\n", "99\n", "99\n\n", "99\n1\n"}) {
    Console console(input);
    EXPECT_FALSE(console.menu.show_menu(console.state)) << input;
  }
}

}  // namespace
}  // namespace zorvik::console
