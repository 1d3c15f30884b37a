/*
 * Carries text to a radio through rigctld, one request and one reply at a time over a single
 * connection. Both send_text and ask go through pass, which splits the text into requests and has
 * request send each and read its reply. A fault that leaves the connection out of step is stored
 * in spoilt_, which then answers every later request in place of the connection. Answers to a
 * query are kept in answers_, and read hands them out before it looks at the connection.
 */
#include "serial/rigctld_port.h"

#include <vector>

#include "serial/bounds.h"
#include "serial/port_problems.h"
#include "serial/query.h"

namespace zorvik::serial {

namespace {

RigctldExchange failed_with(Delivery delivery, FailureKind kind, std::string problem) {
  RigctldExchange exchange;
  exchange.delivery = delivery;
  exchange.failure = Failure{std::move(problem), kind};
  return exchange;
}

RigctldExchange whole(std::string answer = {}) {
  RigctldExchange exchange;
  exchange.delivery = Delivery::whole;
  exchange.answer = std::move(answer);
  return exchange;
}

}  // namespace

RigctldPort::RigctldPort(std::unique_ptr<Connection> connection, clock::Clock& clock)
    : connection_(std::move(connection)), clock_(clock) {}

RigctldPort::~RigctldPort() { connection_->finish_sending(); }

// The parts share one deadline; `bound_ms` goes along only for the words of a timeout. As a query,
// "FA;FB;" makes two requests, "FA;" and "FB;", and their answers are joined in order; as a
// setting it makes one. A last part without a ';' still gets its request.
RigctldExchange RigctldPort::pass(std::string_view text, RigctldWants wants, int bound_ms) {
  const clock::Deadline deadline(clock_, bound_ms);
  RigctldExchange passed = whole();
  if (text.empty()) return passed;
  // A query's parts each get their own request; a setting goes whole.
  std::vector<RigctldRequest> requests;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = wants == RigctldWants::answer ? text.find(';', start) : text.npos;
    const std::size_t next = end == text.npos ? text.size() : end + 1;
    Result<RigctldRequest> request = rigctld_request(text.substr(start, next - start), wants);
    // The requests are all built before the first is sent, so a part that cannot be passed stops
    // the whole text with nothing gone.
    if (!request) return failed_with(Delivery::cut, FailureKind::refused, request.problem());
    requests.push_back(std::move(*request));
    start = next;
  }
  for (const RigctldRequest& r : requests) {
    RigctldExchange one = request(r, deadline, bound_ms);
    // The parts after a failed one are not sent, and the answers gathered so far are dropped.
    if (one.delivery != Delivery::whole) return one;
    passed.answer += one.answer;
  }
  return passed;
}

// Each failure that leaves doubt about what the next bytes on the connection belong to is stored
// in spoilt_ before it is returned. A complete reply, even a negative one, leaves the connection
// fit for the next request.
RigctldExchange RigctldPort::request(const RigctldRequest& request, const clock::Deadline& deadline,
                                     int bound_ms) {
  // Whatever rigctld sent before it was asked is not a reply to this.
  if (unasked(0)) return spoilt_;
  const LineStatus sent = connection_->send(request.line, deadline.left_ms());
  if (sent != LineStatus::done) {
    // Unsent whole, rigctld has no whole line and does nothing with it; the
    // part of it that went spoils the connection for another.
    spoilt_ = sent == LineStatus::failed ? gone(Delivery::cut, "")
                                         : failed_with(Delivery::cut, FailureKind::timed_out,
                                                       "rigctld did not take the request within " +
                                                           std::to_string(bound_ms) + " ms");
    return spoilt_;
  }
  // received_ runs over the connection's whole life, so this is what remains of the allowance, not
  // a fresh one for each reply. The comparison keeps the unsigned subtraction from wrapping round.
  RigctldReplyReader reader(request,
                            received_ < most_received_bytes ? most_received_bytes - received_ : 0);
  while (reader.state() == RigctldReplyReader::State::reading) {
    const int left = deadline.left_ms();
    if (left == 0) {
      spoilt_ = failed_with(
          Delivery::unknown, FailureKind::timed_out,
          "rigctld took the request and gave no RPRT within " + std::to_string(bound_ms) + " ms");
      return spoilt_;
    }
    std::string piece;
    const LineStatus status = connection_->receive(piece, receive_size, left);
    received_ += piece.size();
    // The piece is judged before the status, so a full reply that arrives together with the close
    // still counts.
    if (reader.take(piece) != RigctldReplyReader::State::reading) break;
    if (status == LineStatus::failed) {
      spoilt_ = gone(Delivery::unknown, " after it took the request, without its RPRT");
      return spoilt_;
    }
  }
  if (reader.state() == RigctldReplyReader::State::broken) {
    spoilt_ = failed_with(Delivery::unknown, FailureKind::protocol, reader.problem());
    return spoilt_;
  }
  // rigctld answered in full and refused, so spoilt_ is left alone and the next request may go.
  if (reader.code() < 0) {
    return failed_with(Delivery::cut, FailureKind::refused,
                       "rigctld: RPRT " + std::to_string(reader.code()) + " (" +
                           rigctld_error_meaning(reader.code()) + ")");
  }
  return whole(reader.answer());
}

RigctldExchange RigctldPort::gone(Delivery delivery, std::string_view after) const {
  return connection_->ended() ? failed_with(delivery, FailureKind::closed,
                                            "rigctld closed the connection" + std::string(after))
                              : failed_with(delivery, FailureKind::system,
                                            connection_->error() + std::string(after));
}

// A non-empty problem in spoilt_ is the mark that the connection is spoilt, so whatever is stored
// there must carry words. Bytes that came are reported ahead of a failure met in the same receive.
// With a bound of 0 this only looks at what is already there.
bool RigctldPort::unasked(int bound_ms) {
  if (!spoilt_.failure.problem.empty()) return true;
  std::string piece;
  const LineStatus status = connection_->ended()
                                ? LineStatus::failed
                                : connection_->receive(piece, receive_size, bound_ms);
  received_ += piece.size();
  if (!piece.empty()) {
    spoilt_ = failed_with(Delivery::cut, FailureKind::protocol,
                          "rigctld sent " + std::to_string(piece.size()) +
                              (piece.size() == 1 ? " byte" : " bytes") + " it was not asked for");
  } else if (status == LineStatus::failed) {
    spoilt_ = gone(Delivery::cut, "");
  } else {
    return false;
  }
  return true;
}

Delivery RigctldPort::send_text(std::string_view text, SendObserver& observer,
                                const clock::Deadline& deadline) {
  failure_ = Failure{};
  last_ = pass(text, RigctldWants::nothing, deadline.left_ms());
  failure_ = last_.failure;
  // Only `cut` counts as not sent. With `unknown` the characters are told as sent, since the radio
  // may have had them.
  for (const char ch : text) {
    if (last_.delivery == Delivery::cut) {
      observer.not_sent(ch);
    } else {
      observer.sent(ch);
    }
  }
  return last_.delivery;
}

LineStatus RigctldPort::ask(std::string_view query, const clock::Deadline& deadline,
                            const std::function<bool(std::string_view piece)>& take) {
  // The result is kept out of last_, so finish() goes on speaking of the last text sent, not of a
  // query.
  const RigctldExchange asked = pass(query, RigctldWants::answer, deadline.left_ms());
  if (asked.delivery != Delivery::whole) {
    failure_ = asked.failure;
    return LineStatus::failed;
  }
  append_within(answers_, asked.answer, most_received_bytes);
  // read() serves from answers_ first, so `take` sees the stored answer at once; if that does not
  // satisfy it, the rest of the deadline is spent watching the connection.
  return read_answer(*this, deadline, take);
}

LineStatus RigctldPort::read(std::string& into, std::size_t most, int bound_ms) {
  if (!answers_.empty()) {
    // With `most` 4, a stored "IF0001;" gives "IF00" now and leaves "01;" for the next read.
    const std::size_t n = std::min(most, answers_.size());
    into.append(answers_, 0, n);
    answers_.erase(0, n);
    return LineStatus::done;
  }
  // Nothing comes unasked: what does is a fault of rigctld's.
  if (!unasked(bound_ms)) return LineStatus::timed_out;
  failure_ = spoilt_.failure;
  return LineStatus::failed;
}

// Before any text has been sent this is `cut`, the default of RigctldExchange.
Delivery RigctldPort::finish(bool /*answered*/) { return last_.delivery; }

// Nothing is asked of rigctld here, so a server of another kind at that address shows itself only
// once the port is used.
Result<std::unique_ptr<Port>> open_rigctld_port(const NetworkAddress& address, Network& network,
                                                clock::Clock& clock) {
  Result<std::unique_ptr<Connection>> connected = network.connect(address, connect_bound_ms);
  if (!connected) return Failure{cannot_connect(connected.problem())};
  return std::unique_ptr<Port>(std::make_unique<RigctldPort>(std::move(*connected), clock));
}

}  // namespace zorvik::serial
