#pragma once
// The link to the radio: sets the port up and sends a command text one
// character at a time, echoing each character on the screen as it goes.
// Nothing is ever read back from the radio.

#include <cstdint>
#include <string_view>

#include "console/terminal.h"
#include "serial/line_status.h"
#include "serial/serial_service.h"

namespace zorvik::serial {

class SerialLink {
 public:
  SerialLink(SerialService& service, console::Terminal& terminal)
      : service_(service), terminal_(terminal) {}

  // Sets COM `port` up for 4800 baud, 8 data bits, no parity, 1 stop bit. A
  // port that cannot be used is reported once on standard error; the sends
  // that follow then each fail and say so.
  void open_port(int port);

  // Prints "Command sent to radio = ", sends and echoes every character of
  // `text`, then waits (bounded, `transmitter_polls`) until the last one has
  // left the host.
  void send_text(std::string_view text);

  // Sends one character: a waiting received character is taken off and
  // thrown away, the transmitter is awaited, the character is sent and
  // echoed, and a failed send is reported as "Error sending: c". A failed
  // character is not sent again.
  void send_char(char ch);

  LineStatus last_status() const { return last_status_; }

  // True when the port was usable and every character went out.
  bool all_sent() const { return port_usable_ && failed_characters_ == 0; }

  // How many times the transmitter is polled before a character is given
  // up as not sent; with the service's wait of one character time per poll
  // this bounds the wait at about 2 s.
  static constexpr int transmitter_polls = 1000;

 private:
  bool wait_for_transmitter();

  SerialService& service_;
  console::Terminal& terminal_;
  LineStatus last_status_;
  bool port_usable_ = false;
  int failed_characters_ = 0;
};

}  // namespace zorvik::serial
