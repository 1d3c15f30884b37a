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

class SerialLink {
 public:
  explicit SerialLink(SerialService& service) : service_(service) {}

  // Opens COM `port` as `settings` have it (open_port.h); when it cannot
  // be used, one line saying why, and every character sent then fails.
  Result<> open_port(int port, const PortSettings& settings = {});

  // Sends `text` on the port (Port::send_text) within one deadline for the
  // whole text (`send_deadline_ms`), telling `observer` about each
  // character. The bytes the radio sent meanwhile are thrown away, or
  // appended to `*taken` when it is given.
  void send_text(std::string_view text, SendObserver& observer, std::string* taken = nullptr);

  // The deadline for sending `characters` on `line`: their line time plus
  // `send_margin_ms`.
  static long send_deadline_ms(std::size_t characters, const LineSettings& line);

  // How much of the last text is known to have reached the radio's end of
  // the port: `cut` when no port was usable.
  Delivery delivery() const { return port_ ? delivery_ : Delivery::cut; }

  // True when the port was usable and the whole text left it (whether it
  // then arrived may still be unknown).
  bool all_sent() const { return delivery() != Delivery::cut; }

  // After a send that did not go whole, or one whose arrival cannot be
  // known (and from a usable port): what went wrong, in words for a report
  // ("No space left on device", "the line hung up", "timed out after
  // 2081 ms"). Empty otherwise.
  const std::string& failure() const { return failure_.problem; }

  // failure() as a report puts it after the port's name: "cannot send: "
  // and the reason, or, for a server that turned every connection away
  // while the text waited, "busy: ...", as for a port held at opening; for
  // a text whose arrival cannot be known, that it may have reached the
  // radio and that a retry may repeat it.
  std::string failure_report() const;

  // The line the port was opened with.
  const LineSettings& line() const { return line_; }

  // "COM1 (/dev/ttyUSB0)": the port as reports name it.
  const std::string& where() const { return where_; }

  // The open port, for queries after a send; null when none is open.
  Port* port() { return port_.get(); }

  // Once the text, and any query after it, is written: waits until what
  // was written is where the port puts it (Port::finish; `answered`: the
  // radio has answered since) and says how much of the text got there;
  // failure() says why when not all of it is known to have.
  Delivery finish(bool answered);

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
  // Hands the port's word on each character to the caller's observer, and
  // keeps what the radio sent meanwhile; it outlives a send, for a port
  // that tells later (Port::send_text).
  class Relay final : public SendObserver {
   public:
    void sent(char ch) override { observer->sent(ch); }
    void not_sent(char ch) override { observer->not_sent(ch); }
    void received(char byte) override {
      if (taken != nullptr) taken->push_back(byte);
    }
    SendObserver* observer = nullptr;
    std::string* taken = nullptr;
  };

  // Takes the port's failure for a report, unless one was already said.
  void keep_failure();

  SerialService& service_;
  std::unique_ptr<Port> port_;
  LineSettings line_;
  std::string where_;
  Relay relay_;
  bool let_go_ = false;  // the port is open but not held
  Delivery delivery_ = Delivery::cut;
  Failure failure_;
};

}  // namespace zorvik::serial
