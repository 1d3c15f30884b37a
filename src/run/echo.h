#pragma once
// The run's echo of the command on the screen: "Command sent to radio = ",
// then each character the moment the port has handed it on (a port whose
// server gives its verdict later tells it then), and for a character that
// did not go, "Error sending: c" and a line break after it.
//
// The echo never holds up the radio: while the command is on its way only
// what standard output takes at once is written, and the rest waits in
// memory until `finish`, which writes it within the terminal's bound.

#include <string>
#include <string_view>

#include "console/terminal.h"
#include "serial/serial_link.h"

namespace zorvik::run {

class Echo final : public serial::SendObserver {
 public:
  explicit Echo(console::Terminal& terminal) : terminal_(terminal) {}

  // The lead before the first character.
  void begin() { show("Command sent to radio = "); }

  void sent(char ch) override { show(std::string_view(&ch, 1)); }
  void not_sent(char ch) override;

  // Writes what is still waiting, once the command is complete. When
  // standard output does not take it in time it is dropped, and one report
  // says so.
  void finish();

 private:
  void show(std::string_view text);

  console::Terminal& terminal_;
  std::string waiting_;
};

}  // namespace zorvik::run
