/*
 * Runs Menu on a FakeTerminal whose input is fixed in advance, then compares the command chosen
 * and the whole output, clears included. Since the output is compared entire, a change to the
 * menu, the prompt or the help page also needs a change to the expected screens.
 */
#include "console/menu.h"

#include <gtest/gtest.h>

#include "console/fake_terminal.h"
#include "expected_screens.h"

namespace zorvik::console {
namespace {

// The order of the members matters: the reader is built on the terminal, and the menu on both. A
// copy's menu would still refer to the first object's members, so each test builds its own.
struct Console {
  explicit Console(std::string input) : terminal(std::move(input)) {}
  FakeTerminal terminal;
  TokenReader reader{terminal};
  Menu menu{terminal, reader};
  std::int16_t command = 0;
};

const std::string menu_screen = "<CLEAR>" + test_support::menu_screen;
const std::string help_screen = "<CLEAR>" + test_support::help_screen;

TEST(Menu, ScreenLayoutAndSelection) {
  Console console("5\n");
  ASSERT_TRUE(console.menu.show_menu(console.command));
  EXPECT_EQ(console.command, 5);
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
    const bool chosen = console.menu.show_menu(console.command);
    std::string expected;
    // Each wrong selection costs one menu and one help page; the menu that takes the valid
    // selection is added after the loop.
    for (int i = 0; i < c.helps; ++i) expected += menu_screen + help_screen;
    expected += menu_screen;
    ASSERT_TRUE(chosen) << c.input;
    EXPECT_EQ(console.command, c.command) << c.input;
    EXPECT_EQ(console.terminal.output, expected) << c.input;
  }
}

TEST(Menu, TwoCharactersAtMostAndTheRestLeftForTheNextRead) {
  Console console("123\n");
  ASSERT_TRUE(console.menu.show_menu(console.command));
  EXPECT_EQ(console.command, 12);
  // The 3 of "123" was not thrown away: whatever reads next gets it as its own number.
  EXPECT_EQ(console.reader.read_integer().value, 3);
}

TEST(Menu, ASelectionThatIsNotANumberLeavesTheCommandAsItWas) {
  Console console("x\n");
  ASSERT_TRUE(console.menu.show_menu(console.command));
  // `command` began as 0, itself a valid command, so the menu returns at once without showing
  // help.
  EXPECT_EQ(console.command, 0);
}

TEST(Menu, EndOfInputAtTheSelectionOrTheHelpReplyEndsTheWait) {
  // The first two inputs end at the selection, the next two at the help reply, and the last at the
  // selection after help.
  for (const char* input : {"", "\n\n", "99\n", "99\n\n", "99\n1\n"}) {
    Console console(input);
    EXPECT_FALSE(console.menu.show_menu(console.command)) << input;
  }
}

}  // namespace
}  // namespace zorvik::console

namespace zorvik::console {
namespace {

TEST(Menu, ANoticeIsReportedAfterEachClearOfTheMenuAndNowhereOnStandardOutput) {
  Console console("99\n1\n5\n");
  ASSERT_TRUE(console.menu.show_menu(console.command, "COM1 (/dev/x): cannot open"));
  EXPECT_EQ(console.command, 5);
  EXPECT_EQ(console.terminal.output, menu_screen + help_screen + menu_screen);
  // Two menu screens give two reports; the help page between them gives none.
  EXPECT_EQ(console.terminal.errors, "COM1 (/dev/x): cannot open\nCOM1 (/dev/x): cannot open\n");
  Console quiet("5\n");
  ASSERT_TRUE(quiet.menu.show_menu(quiet.command));
  // With the default empty notice, report is not called, so not even a blank line appears.
  EXPECT_EQ(quiet.terminal.errors, "");
}

}  // namespace
}  // namespace zorvik::console
