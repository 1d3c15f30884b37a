#include "serial/rigctld_port.h"

#include <vector>

#include "serial/bounds.h"
#include "serial/port_problems.h"
#include "serial/query.h"

namespace zorvik::serial {

namespace {

using Fate = RigctldExchange::Fate;
using Fault = RigctldExchange::Fault;

RigctldExchange failed_with(Fate fate, Fault fault, std::string problem) {
  RigctldExchange exchange;
  exchange.fate = fate;
  exchange.fault = fault;
  exchange.problem = std::move(problem);
  return exchange;
}

}  // namespace

RigctldPort::RigctldPort(std::unique_ptr<Connection> connection, clock::Clock& clock)
    : connection_(std::move(connection)), clock_(clock) {}

RigctldPort::~RigctldPort() { connection_->finish_sending(); }

RigctldExchange RigctldPort::pass(std::string_view text, RigctldWants wants, int bound_ms) {
  const clock::Deadline deadline(clock_, bound_ms);
  RigctldExchange passed;
  passed.fate = Fate::passed;
  if (text.empty()) return passed;
  // A query's parts each get their own request; a setting goes whole.
  std::vector<RigctldRequest> requests;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = wants == RigctldWants::answer ? text.find(';', start) : text.npos;
    const std::size_t next = end == text.npos ? text.size() : end + 1;
    Result<RigctldRequest> request = rigctld_request(text.substr(start, next - start), wants);
    if (!request) return failed_with(Fate::not_passed, Fault::refused, request.problem());
    requests.push_back(std::move(*request));
    start = next;
  }
  for (const RigctldRequest& r : requests) {
    RigctldExchange one = request(r, deadline, bound_ms);
    if (one.fate != Fate::passed) return one;
    passed.answer += one.answer;
  }
  return passed;
}

RigctldExchange RigctldPort::request(const RigctldRequest& request, const clock::Deadline& deadline,
                                     int bound_ms) {
  if (!spoilt_.problem.empty()) return spoilt_;
  // Whatever rigctld sent before it was asked is not a reply to this.
  if (RigctldExchange before; unasked(0, before)) return before;
  const LineStatus sent = connection_->send(request.line, deadline.left_ms());
  if (sent != LineStatus::done) {
    // Unsent whole, rigctld has no whole line and does nothing with it; the
    // part of it that went spoils the connection for another.
    spoilt_ =
        sent == LineStatus::failed
            ? failed_with(
                  Fate::not_passed, connection_->ended() ? Fault::closed : Fault::system,
                  connection_->ended() ? "rigctld closed the connection" : connection_->error())
            : failed_with(
                  Fate::not_passed, Fault::timed_out,
                  "rigctld did not take the request within " + std::to_string(bound_ms) + " ms");
    return spoilt_;
  }
  RigctldReplyReader reader(request,
                            received_ < most_received_bytes ? most_received_bytes - received_ : 0);
  while (reader.state() == RigctldReplyReader::State::reading) {
    const int left = deadline.left_ms();
    if (left == 0) {
      spoilt_ = failed_with(
          Fate::unknown, Fault::timed_out,
          "rigctld took the request and gave no RPRT within " + std::to_string(bound_ms) + " ms");
      return spoilt_;
    }
    std::string piece;
    const LineStatus status = connection_->receive(piece, receive_size, left);
    received_ += piece.size();
    if (reader.take(piece) != RigctldReplyReader::State::reading) break;
    if (status == LineStatus::failed) {
      spoilt_ = failed_with(Fate::unknown, connection_->ended() ? Fault::closed : Fault::system,
                            (connection_->ended() ? std::string("rigctld closed the connection")
                                                  : connection_->error()) +
                                " after it took the request, without its RPRT");
      return spoilt_;
    }
  }
  if (reader.state() == RigctldReplyReader::State::broken) {
    spoilt_ = failed_with(Fate::unknown, Fault::protocol, reader.problem());
    return spoilt_;
  }
  if (reader.code() < 0) {
    return failed_with(Fate::not_passed, Fault::refused,
                       "rigctld: RPRT " + std::to_string(reader.code()) + " (" +
                           rigctld_error_meaning(reader.code()) + ")");
  }
  RigctldExchange passed;
  passed.fate = Fate::passed;
  passed.answer = reader.answer();
  return passed;
}

bool RigctldPort::unasked(int bound_ms, RigctldExchange& exchange) {
  if (!spoilt_.problem.empty()) {
    exchange = spoilt_;
    return true;
  }
  std::string piece;
  const LineStatus status = connection_->ended()
                                ? LineStatus::failed
                                : connection_->receive(piece, receive_size, bound_ms);
  received_ += piece.size();
  if (!piece.empty()) {
    spoilt_ = failed_with(Fate::not_passed, Fault::protocol,
                          "rigctld sent " + std::to_string(piece.size()) +
                              (piece.size() == 1 ? " byte" : " bytes") + " it was not asked for");
  } else if (status == LineStatus::failed) {
    spoilt_ =
        failed_with(Fate::not_passed, connection_->ended() ? Fault::closed : Fault::system,
                    connection_->ended() ? "rigctld closed the connection" : connection_->error());
  } else {
    return false;
  }
  exchange = spoilt_;
  return true;
}

Delivery RigctldPort::send_text(std::string_view text, SendObserver& observer,
                                const clock::Deadline& deadline) {
  failure_ = Failure{};
  last_ = pass(text, RigctldWants::nothing, deadline.left_ms());
  if (last_.fate != Fate::passed) keep_failure(last_);
  for (const char ch : text) {
    if (last_.fate == Fate::not_passed) {
      observer.not_sent(ch);
    } else {
      observer.sent(ch);
    }
  }
  return finish(false);
}

LineStatus RigctldPort::ask(std::string_view query, const clock::Deadline& deadline,
                            const std::function<bool(std::string_view piece)>& take) {
  const RigctldExchange asked = pass(query, RigctldWants::answer, deadline.left_ms());
  if (asked.fate != Fate::passed) {
    keep_failure(asked);
    return LineStatus::failed;
  }
  append_within(answers_, asked.answer, most_received_bytes);
  return read_answer(*this, deadline, take);
}

LineStatus RigctldPort::read(std::string& into, std::size_t most, int bound_ms) {
  if (!answers_.empty()) {
    const std::size_t n = std::min(most, answers_.size());
    into.append(answers_, 0, n);
    answers_.erase(0, n);
    return LineStatus::done;
  }
  // Nothing comes unasked: what does is a fault of rigctld's.
  RigctldExchange exchange;
  if (!unasked(bound_ms, exchange)) return LineStatus::timed_out;
  keep_failure(exchange);
  return LineStatus::failed;
}

Delivery RigctldPort::finish(bool /*answered*/) {
  switch (last_.fate) {
    case Fate::passed:
      return Delivery::whole;
    case Fate::not_passed:
      return Delivery::cut;
    case Fate::unknown:
      break;
  }
  return Delivery::unknown;
}

void RigctldPort::keep_failure(const RigctldExchange& exchange) {
  FailureKind kind = FailureKind::refused;
  switch (exchange.fault) {
    case Fault::none:
    case Fault::refused:
      break;
    case Fault::closed:
      kind = FailureKind::closed;
      break;
    case Fault::timed_out:
      kind = FailureKind::timed_out;
      break;
    case Fault::protocol:
      kind = FailureKind::protocol;
      break;
    case Fault::system:
      kind = FailureKind::system;
      break;
  }
  failure_ = Failure{exchange.problem, kind};
}

Result<std::unique_ptr<Port>> open_rigctld_port(const NetworkAddress& address, Network& network,
                                                clock::Clock& clock) {
  Result<std::unique_ptr<Connection>> connected = network.connect(address, connect_bound_ms);
  if (!connected) return Failure{cannot_connect(connected.problem())};
  return std::unique_ptr<Port>(std::make_unique<RigctldPort>(std::move(*connected), clock));
}

}  // namespace zorvik::serial
