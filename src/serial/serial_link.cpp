#include "serial/serial_link.h"

#include <string>

namespace zorvik::serial {

void SerialLink::open_port(int port) {
  const std::string problem = service_.initialise(port, setup_4800_8n1);
  port_usable_ = problem.empty();
  if (!port_usable_) terminal_.report(problem);
}

void SerialLink::send_text(std::string_view text) {
  terminal_.write("Command sent to radio = ");
  for (char ch : text) send_char(ch);
  // Closing the port must not lose the last character.
  wait_for_transmitter();
}

bool SerialLink::wait_for_transmitter() {
  for (int poll = 0; poll < transmitter_polls; ++poll) {
    last_status_.bits = service_.status().bits & LineStatus::transmitter_empty;
    if (last_status_.bits == LineStatus::transmitter_empty) return true;
  }
  return false;
}

void SerialLink::send_char(char ch) {
  // The radio may have sent something; take it off the line so it is not
  // met later. Only one character per send.
  last_status_.bits = service_.status().bits & LineStatus::data_ready;
  if (last_status_.bits == LineStatus::data_ready) service_.receive();

  const auto byte = static_cast<std::uint8_t>(ch);
  if (wait_for_transmitter()) {
    last_status_ = service_.send(byte);
  } else {
    // A transmitter that never empties cannot take the character: that is
    // a time-out, reported like any other.
    last_status_.bits = LineStatus::time_out;
  }

  terminal_.write(std::string_view(&ch, 1));
  if (last_status_.has(LineStatus::time_out)) {
    ++failed_characters_;
    std::string message = "Error sending: ";
    message += ch;
    message += '\n';
    terminal_.write(message);
  }
}

}  // namespace zorvik::serial
