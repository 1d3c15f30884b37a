/*
 * Holds the expected text of two screens as strings that tests compare with the program's output
 * character for character, so spacing, blank lines and the space after an empty menu entry's dash
 * all count. Both end in a prompt with no line break, since the next output follows on directly
 * when replies are piped. Clear sequences are left out: terminal tests add them in front and turn
 * each "\n" into "\r\n". Being inline, each string is one object shared by all the test sources
 * that include it.
 */
#pragma once
// The menu and help screens exactly as an operator sees them, written out in
// full once for the tests that check them.

#include <string>

namespace zorvik::test_support {

// The menu screen as an operator sees it, written out in full.
inline const std::string menu_screen =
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

// Tests join this directly to the menu: the piped replies 99, 1 and 4 must give menu, help, menu
// and then the command. The marks under the sample command line up by column with its words, so
// changing a word means moving the marks below it too.
inline const std::string help_screen =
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

}  // namespace zorvik::test_support
