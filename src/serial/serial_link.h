#pragma once
// The link to the radio: opens the port and sends a command text one
// character at a time, telling an observer about each character as it goes
// (the run echoes them). It prints nothing itself.

#include <memory>
#include <string>
#include <string_view>

#include "serial/line_settings.h"
#include "serial/port.h"

namespace zorvik::serial {

// Told about each character of a text, in order, the moment its fate is
// known.
class SendObserver {
 public:
  virtual ~SendObserver() = default;
  virtual void sent(char ch) = 0;
  virtual void not_sent(char ch) = 0;
};

class SerialLink {
 public:
  explicit SerialLink(SerialService& service) : service_(service) {}

  // Opens COM `port` with `line`. Returns "" when the port is ready, else
  // one line saying why it cannot be used; every character sent then fails.
  std::string open_port(int port, const LineSettings& line = {});

  // Sends every character of `text` with `send_char`, then waits (at most
  // `drain_bound_ms`) until the last one has left the host.
  void send_text(std::string_view text, SendObserver& observer);

  // Sends one character: a waiting byte from the radio is taken off and
  // thrown away, the transmitter is awaited and the character written, each
  // within `character_bound_ms`. A character that fails is not sent again.
  void send_char(char ch, SendObserver& observer);

  LineStatus last_status() const { return last_status_; }

  // True when the port was usable and every character went out.
  bool all_sent() const { return port_ != nullptr && failed_characters_ == 0; }

  // Why the port last failed ("" when it has not), for reports.
  std::string port_error() const { return port_ ? port_->error() : std::string(); }

  // Closes the port (draining it, bounded) and lets other runs have it.
  void close() { port_.reset(); }

 private:
  SerialService& service_;
  std::unique_ptr<Port> port_;
  LineStatus last_status_ = LineStatus::done;
  int failed_characters_ = 0;
};

}  // namespace zorvik::serial
