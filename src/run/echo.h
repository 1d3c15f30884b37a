#pragma once
// The run's echo of the command on the screen: "Command sent to radio = ",
// then each character the moment it has gone out, and for a character that
// did not go, "Error sending: c" and a line break after it.

#include <string_view>

#include "console/terminal.h"
#include "serial/serial_link.h"

namespace zorvik::run {

class Echo final : public serial::SendObserver {
 public:
  explicit Echo(console::Terminal& terminal) : terminal_(terminal) {}

  // The lead before the first character.
  void begin() { terminal_.write("Command sent to radio = "); }

  void sent(char ch) override { terminal_.write(std::string_view(&ch, 1)); }
  void not_sent(char ch) override;

 private:
  console::Terminal& terminal_;
};

}  // namespace zorvik::run
