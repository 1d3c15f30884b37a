#include "serial/serial_link.h"

#include "serial/bounds.h"

namespace zorvik::serial {

std::string SerialLink::open_port(int port, const LineSettings& line) {
  OpenedPort opened = service_.open(port, line);
  port_ = std::move(opened.port);
  return port_ ? std::string() : opened.problem;
}

void SerialLink::send_text(std::string_view text, SendObserver& observer) {
  for (char ch : text) send_char(ch, observer);
  // Closing the port must not lose the last character.
  if (port_) port_->drain(drain_bound_ms);
}

void SerialLink::send_char(char ch, SendObserver& observer) {
  if (!port_) {
    last_status_ = LineStatus::failed;
  } else {
    // The radio may have sent something; take it off the line so it is not
    // met later. Only one byte per character sent.
    std::uint8_t unwanted = 0;
    port_->take_waiting(unwanted);
    // A transmitter that never empties cannot take the character: that is
    // a time-out, reported like any other.
    last_status_ = port_->drain(character_bound_ms);
    if (last_status_ == LineStatus::done) {
      last_status_ = port_->write_byte(static_cast<std::uint8_t>(ch), character_bound_ms);
    }
  }
  if (last_status_ == LineStatus::done) {
    observer.sent(ch);
  } else {
    ++failed_characters_;
    observer.not_sent(ch);
  }
}

}  // namespace zorvik::serial
