#include "serial/serial_link.h"

#include "serial/bounds.h"
#include "serial/open_port.h"
#include "serial/port_problems.h"

namespace zorvik::serial {

Result<> SerialLink::open_port(int port, const PortSettings& settings) {
  Result<OpenPort> opened = serial::open_port(port, settings, service_);
  if (!opened) return Failure{opened.problem()};
  port_ = std::move(opened->port);
  line_ = opened->resolved.line;
  where_ = opened->resolved.where();
  return Done{};
}

void SerialLink::let_go() {
  if (!port_ || let_go_) return;
  port_->let_go();
  let_go_ = true;
}

Result<> SerialLink::take_back() {
  if (!port_ || !let_go_) return Done{};
  let_go_ = false;
  if (Result<> back = port_->take_back(); !back) {
    port_.reset();
    return Failure{at_port(where_, back.problem())};
  }
  return Done{};
}

long SerialLink::send_deadline_ms(std::size_t characters, const LineSettings& line) {
  return line_time_ms(characters, line) + send_margin_ms;
}

void SerialLink::send_text(std::string_view text, SendObserver& observer, std::string* taken) {
  const long bound_ms = send_deadline_ms(text.size(), line_);
  const clock::Deadline deadline(service_.clock(), bound_ms);
  const long character_ms = line_time_ms(1, line_);
  text_size_ = text.size();
  std::size_t sent = 0;
  LineStatus status = port_ ? LineStatus::done : LineStatus::failed;
  for (const char ch : text) {
    // However ready the port says it is, a character that could not leave
    // by the deadline is not written: the run may have been stopped, or the
    // system slow to let it write, and the radio must not get the rest of a
    // command late.
    const int left = status == LineStatus::done ? deadline.left_ms() : 0;
    if (status == LineStatus::done && left < character_ms) {
      status = LineStatus::timed_out;
      failure_ = "timed out after " + std::to_string(bound_ms) +
                 " ms (the rest of the text would have left after it)";
    }
    if (status == LineStatus::done) {
      // The radio may have sent something; take it off the line so it is
      // not met later. Only one byte per character sent.
      std::uint8_t unwanted = 0;
      if (port_->take_waiting(unwanted) && taken != nullptr) {
        taken->push_back(static_cast<char>(unwanted));
      }
      // A transmitter that never empties cannot take the character: that
      // is a time-out, like a write that finds no room.
      status = port_->wait_ready(left);
      if (status == LineStatus::done) {
        status = port_->write_byte(static_cast<std::uint8_t>(ch), deadline.left_ms());
      }
      if (status != LineStatus::done) {
        failure_ = status == LineStatus::failed ? port_failure(sent)
                                                : "timed out after " + std::to_string(bound_ms) +
                                                      " ms (the port is not taking characters)";
      }
    }
    if (status == LineStatus::done) {
      ++sent;
      observer.sent(ch);
    } else {
      ++failed_characters_;
      observer.not_sent(ch);
    }
  }
  // Everything written must have left before the command counts as sent.
  if (status == LineStatus::done && !text.empty()) {
    const LineStatus drained = port_->drain(deadline.left_ms());
    if (drained != LineStatus::done) {
      ++failed_characters_;
      // A port that says why (a server that refused the text) is heard.
      failure_ = drained == LineStatus::failed && !port_->error().empty()
                     ? port_failure(sent)
                     : "the output did not drain within " + std::to_string(bound_ms) + " ms";
    }
  }
}

bool SerialLink::finish(bool answered) {
  if (!port_ || port_->finish(answered) == LineStatus::done) return true;
  ++failed_characters_;
  failure_ = port_failure(text_size_);
  return false;
}

std::string SerialLink::failure_report() const {
  if (is_busy(failure_)) return failure_;
  return "cannot send: " + failure_;
}

std::string SerialLink::port_failure(std::size_t sent) const {
  std::string reason = port_->error();
  // A connection that closed early: how much of the text went on it.
  if (reason == connection_closed_reason) {
    reason +=
        " after " + std::to_string(sent) + " of " + std::to_string(text_size_) + " characters";
  }
  return reason;
}

}  // namespace zorvik::serial
