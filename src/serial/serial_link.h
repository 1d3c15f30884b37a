#pragma once
// The link to the radio: opens the port and sends a command text whole or
// not at all, telling an observer about each character the moment its fate
// is known (the run echoes them). It prints nothing itself.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "serial/line_settings.h"
#include "serial/port.h"
#include "serial/resolve_port.h"
#include "serial/result.h"

namespace zorvik::serial {

// Told about each character of a text, in order.
class SendObserver {
 public:
  virtual ~SendObserver() = default;
  virtual void sent(char ch) = 0;
  virtual void not_sent(char ch) = 0;
};

class SerialLink {
 public:
  explicit SerialLink(SerialService& service) : service_(service) {}

  // Opens COM `port` as `settings` have it (open_port.h); when it cannot
  // be used, one line saying why, and every character sent then fails.
  Result<> open_port(int port, const PortSettings& settings = {});

  // Sends `text` one character at a time, within one deadline for the whole
  // text (`send_deadline_ms`), and waits until it has left the host. Before
  // each character a waiting byte from the radio is taken off and thrown
  // away, or appended to `*taken` when it is given. After the first
  // character that fails no further one is written: the rest are each told
  // as not sent, so the radio holds a prefix of the text, never a text with
  // holes in it.
  void send_text(std::string_view text, SendObserver& observer, std::string* taken = nullptr);

  // The deadline for sending `characters` on `line`: their line time plus
  // `send_margin_ms`.
  static long send_deadline_ms(std::size_t characters, const LineSettings& line);

  // True when the port was usable and the whole text went out.
  bool all_sent() const { return port_ != nullptr && failed_characters_ == 0; }

  // After a send that did not go whole (and from a usable port): what went
  // wrong, in words for a report ("No space left on device", "the line hung
  // up", "timed out after 2081 ms"). Empty otherwise.
  const std::string& failure() const { return failure_; }

  // failure() as a report puts it after the port's name: "cannot send: "
  // and the reason, or, for a server that turned every connection away
  // while the text waited, "busy: ...", as for a port held at opening.
  std::string failure_report() const;

  // The line the port was opened with.
  const LineSettings& line() const { return line_; }

  // "COM1 (/dev/ttyUSB0)": the port as reports name it.
  const std::string& where() const { return where_; }

  // The open port, for queries after a send; null when none is open.
  Port* port() { return port_.get(); }

  // Once the text, and any query after it, is written: waits until what
  // was written is where the port puts it (Port::finish; `answered`: the
  // radio has answered since). False, with failure() saying why, when it
  // did not get there: the text then counts as not sent.
  bool finish(bool answered);

  // Puts `wrap` around the open port, if one is open (a trace of its
  // bytes): everything then goes through what it returns.
  void wrap_port(const std::function<std::unique_ptr<Port>(std::unique_ptr<Port>)>& wrap) {
    if (port_) port_ = wrap(std::move(port_));
  }

  // Lets other runs use the open port while this run waits for its
  // operator (Port::let_go); the port stays open with its line set.
  void let_go();

  // Holds the port for this run alone again, if it was let go, before a
  // command goes out on it (Port::take_back). When it cannot be, one line
  // saying why, naming the port, and the port is closed: every character
  // sent then fails.
  Result<> take_back();

  // Closes the port (draining it, bounded) and lets other runs have it.
  void close() { port_.reset(); }

 private:
  SerialService& service_;
  std::unique_ptr<Port> port_;
  LineSettings line_;
  std::string where_;
  // The port's error() for a report: a connection that closed early says
  // after how many of the text's characters (`sent`) it did.
  std::string port_failure(std::size_t sent) const;

  bool let_go_ = false;  // the port is open but not held
  int failed_characters_ = 0;
  std::size_t text_size_ = 0;  // of the last text sent
  std::string failure_;
};

}  // namespace zorvik::serial
