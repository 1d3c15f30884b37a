#pragma once
// A radio that Hamlib's rigctld holds (rigctld://HOST[:PORT]), behind the
// port's interface. Stations that run other programs beside this one leave
// the serial port to rigctld; its raw pass-through hands our text to the
// radio as it is and returns the radio's answer (rigctld_protocol.h). The
// line settings are rigctld's own business: it has the serial port.
//
// Each text goes as one request, and its fate is known from rigctld's reply
// alone: "RPRT 0" passed it; a negative RPRT, or a request that never left
// whole, did not, and nor does one with bytes from rigctld waiting before
// it: those are no reply to anything asked, and it is not sent. A reply that
// is not one (another request's, a broken RPRT, more than
// most_received_bytes, which ends it at once), a close or silence after the
// request leaves its fate unknown: rigctld may have handed it to the radio.
// Once in doubt, the port asks nothing more. A query asks one request per
// part ending in ';', since rigctld returns an answer up to its first ';'.

#include <memory>
#include <string>
#include <string_view>

#include "clock/clock.h"
#include "serial/connection.h"
#include "serial/network_address.h"
#include "serial/port.h"
#include "serial/rigctld_protocol.h"

namespace zorvik::serial {

// What became of one text handed to rigctld: `whole` once rigctld answered
// RPRT 0 (a query's answer with it), `cut` when none of it went (a
// negative RPRT, a text rigctld cannot pass, a request that did not leave
// whole), `unknown` when rigctld took the request and said nothing true of
// it (no reply in time, a close, a reply that is not one): it may have
// reached the radio. What is not `whole` has `failure` saying why.
struct RigctldExchange {
  Delivery delivery = Delivery::cut;
  Failure failure;
  std::string answer;
};

class RigctldPort final : public Port {
 public:
  RigctldPort(std::unique_ptr<Connection> connection, clock::Clock& clock);
  ~RigctldPort() override;

  // Hands `text` to rigctld and reads its reply, all within `bound_ms`.
  RigctldExchange pass(std::string_view text, RigctldWants wants, int bound_ms);

  // A text goes as one request (pass), its characters told as sent once
  // rigctld has passed it; a query's parts go one request each, and their
  // answers are read back.
  Delivery send_text(std::string_view text, SendObserver& observer,
                     const clock::Deadline& deadline) override;
  LineStatus ask(std::string_view query, const clock::Deadline& deadline,
                 const std::function<bool(std::string_view piece)>& take) override;
  LineStatus read(std::string& into, std::size_t most, int bound_ms) override;
  // What the text's request showed stays so.
  Delivery finish(bool answered) override;
  const Failure& failure() const override { return failure_; }

 private:
  RigctldExchange request(const RigctldRequest& request, const clock::Deadline& deadline,
                          int bound_ms);
  // The connection's end (or its system error) as `delivery`'s failure,
  // with `after` added to its words.
  RigctldExchange gone(Delivery delivery, std::string_view after) const;
  // Whether the connection has ended or said something unasked, waiting at
  // most `bound_ms`; spoilt_ says which when it has.
  bool unasked(int bound_ms);

  std::unique_ptr<Connection> connection_;
  clock::Clock& clock_;
  std::size_t received_ = 0;  // from rigctld, over the connection
  std::string answers_;       // the radio's answers, not yet read
  RigctldExchange last_;
  // Once a request has gone wrong in a way that leaves the connection in
  // doubt, every later one fails so.
  RigctldExchange spoilt_;
  Failure failure_;
};

// Opens the port at rigctld's `address` over `network`, its bounds measured
// on `clock`; a problem is in the words port_problems.h gives, without the
// port's name.
Result<std::unique_ptr<Port>> open_rigctld_port(const NetworkAddress& address, Network& network,
                                                clock::Clock& clock);

}  // namespace zorvik::serial
