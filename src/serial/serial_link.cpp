/*
 * Carries a command text to the port and keeps one verdict on it: how much got through, and the
 * reason when not all did. send_text() sets the verdict afresh, finish() can only lower it, and
 * failure_report() puts it into words. Between let_go() and take_back() the port stays open but is
 * not held, so a send belongs after take_back().
 */
#include "serial/serial_link.h"

#include "serial/bounds.h"
#include "serial/open_port.h"
#include "serial/port_problems.h"

namespace zorvik::serial {

Result<> SerialLink::open_port(int port, const PortSettings& settings) {
  Result<OpenPort> opened = serial::open_port(port, settings, service_);
  if (!opened) return opened.failure();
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
    // With the port gone, later sends take the no-port path and write nothing on a line that
    // another run may hold.
    port_.reset();
    Failure failure = back.failure();
    failure.problem = at_port(where_, failure.problem);
    return failure;
  }
  return Done{};
}

long SerialLink::send_deadline_ms(std::size_t characters, const LineSettings& line) {
  return line_time_ms(characters, line) + send_margin_ms;
}

void SerialLink::send_text(std::string_view text, SendObserver& observer, std::string* taken) {
  failure_ = Failure{};
  relay_.observer = &observer;
  relay_.taken = taken;
  if (!port_) {
    // The problem was said when opening: every character fails.
    for (const char ch : text) observer.not_sent(ch);
    delivery_ = Delivery::cut;
    return;
  }
  const clock::Deadline deadline(service_.clock(), send_deadline_ms(text.size(), line_));
  delivery_ = port_->send_text(text, relay_, deadline);
  if (delivery_ != Delivery::whole) keep_failure();
}

Delivery SerialLink::finish(bool answered) {
  if (!port_) return Delivery::cut;
  const Delivery finished = port_->finish(answered);
  // What is known cut stays cut; what was not known is not found out later.
  if (delivery_ == Delivery::whole || finished == Delivery::cut) delivery_ = finished;
  // A reason kept by send_text() stands; the port is asked only when there is none yet.
  if (delivery_ != Delivery::whole && failure_.problem.empty()) keep_failure();
  return delivery_;
}

void SerialLink::keep_failure() {
  if (failure_.problem.empty()) failure_ = port_->failure();
}

std::string SerialLink::failure_report() const {
  if (delivery() == Delivery::unknown) {
    return "the text may have reached the radio, and a retry may repeat it: " + failure_.problem;
  }
  if (failure_.kind == FailureKind::busy) return failure_.problem;
  return "cannot send: " + failure_.problem;
}

}  // namespace zorvik::serial
