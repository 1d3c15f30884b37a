#pragma once
// The menu of commands and the help page.

#include <cstdint>
#include <string_view>

#include "console/terminal.h"
#include "console/token_reader.h"

namespace zorvik::console {

class Menu {
 public:
  Menu(Terminal& terminal, TokenReader& reader) : terminal_(terminal), reader_(reader) {}

  // Shows the menu and reads a selection into `command`; a selection outside
  // 0 to 36 shows the help page and then the menu again. Returns true once
  // `command` is from 0 to 36, false when the input ended first. A `notice`
  // (the reason the port cannot be used) is reported right after each clear
  // of the menu's screen, so that it stays in view above the menu.
  bool show_menu(std::int16_t& command, std::string_view notice = {});

  // A line break, "Make your selection: ", and a number of at most two
  // characters into `command`. A reply that is not a number leaves `command`
  // as it was. Returns false when the input ended.
  bool ask_selection(std::int16_t& command);

  // The help page on a cleared screen, then one word of reply, thrown away.
  // Returns false when the input ended.
  bool show_help();

 private:
  Terminal& terminal_;
  TokenReader& reader_;
};

}  // namespace zorvik::console
