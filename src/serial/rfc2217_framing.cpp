// rfc2217://: telnet with the COM-PORT-OPTION, through which the remote
// line is set to the run's line settings (its flow control, DTR and RTS
// included); the radio's bytes are telnet data both ways (telnet.h).

#include "serial/bounds.h"
#include "serial/network_framing.h"
#include "serial/port_problems.h"
#include "serial/telnet.h"

namespace zorvik::serial {

namespace {

class Rfc2217Framing final : public Framing {
 public:
  // Agrees the options, sets the line up once the server takes
  // COM-PORT-OPTION, and waits for every setting's acknowledgement.
  SetUp set_up(Connection& connection, clock::Clock& clock, const LineSettings& line) override {
    SetUp result;
    // A server closing on us at any point of the setting up is turning us
    // away; what it said is in the data received so far.
    const auto failed = [&](std::string problem) {
      if (connection.ended()) return turned_away(result.waiting, connection.error());
      result.kind = SetUp::Kind::failed;
      result.problem = std::move(problem);
      return result;
    };
    // An RFC 2217 server opens the telnet negotiation itself; one that says
    // nothing is most likely a raw port, which would hand our negotiation to
    // the radio as data. So nothing is sent until the server has spoken
    // telnet. Our offers are made first all the same, so that what the
    // server said is taken as its answer to them.
    const std::string offers = session_.start(true);
    std::string first;
    const clock::Deadline connect_deadline(clock, connect_bound_ms);
    while (!telnet::has_command(first)) {
      if (first.size() > most_received_bytes) return failed(cannot_connect(flooding_reason));
      const int left = connect_deadline.left_ms();
      const LineStatus status =
          left == 0 ? LineStatus::timed_out : connection.receive(first, receive_size, left);
      if (connection.ended()) return turned_away(first, connection.error());
      if (status == LineStatus::failed) return failed(cannot_connect(connection.error()));
      if (status == LineStatus::timed_out) {
        return failed("not an RFC 2217 server: it did not negotiate telnet within " +
                      std::to_string(connect_bound_ms) +
                      " ms; socket:// is for a raw serial server");
      }
    }
    if (connection.send(offers, control_bound_ms) != LineStatus::done) {
      return failed(cannot_connect(connection.error()));
    }
    {
      std::string reply;
      session_.receive(first, result.waiting, reply);
      if (result.waiting.size() > most_kept) result.waiting.resize(most_kept);
      if (!reply.empty() && connection.send(reply, control_bound_ms) == LineStatus::failed) {
        return failed(cannot_connect(connection.error()));
      }
    }
    const clock::Deadline deadline(clock, line_setup_bound_ms);
    bool settings_sent = false;
    // Every byte the server sends while the line is set up counts, telnet
    // commands included: a few answers are all that was asked for.
    std::size_t received = first.size();
    for (;;) {
      if (received > most_received_bytes) return failed(cannot_connect(flooding_reason));
      using State = telnet::Session::State;
      if (session_.ours(telnet::com_port_option) == State::no) {
        return failed(
            cannot_set_up("the server refuses the COM-PORT-OPTION (RFC 2217); "
                          "socket:// connects without it"));
      }
      if (!settings_sent && session_.ours(telnet::com_port_option) == State::yes) {
        if (connection.send(telnet::line_setup(line), control_bound_ms) != LineStatus::done) {
          return failed(cannot_set_up(connection.error()));
        }
        settings_sent = true;
      }
      if (telnet::acknowledged(session_.line_report(), line)) {
        const Result<> matches = telnet::report_mismatch(session_.line_report(), line);
        if (!matches) return failed(cannot_set_up(matches.problem()));
        result.kind = SetUp::Kind::ready;
        return result;
      }
      const int left = deadline.left_ms();
      if (left == 0) {
        return failed(cannot_set_up(settings_sent ? "the server did not acknowledge the settings"
                                                  : "the server did not take up COM-PORT-OPTION"));
      }
      std::string bytes;
      const LineStatus status = connection.receive(bytes, receive_size, left);
      received += bytes.size();
      std::string reply;
      std::string data;
      session_.receive(bytes, data, reply);
      append_within(result.waiting, data, most_kept);
      if (status == LineStatus::failed) return failed(cannot_connect(connection.error()));
      if (!reply.empty() && connection.send(reply, control_bound_ms) == LineStatus::failed) {
        return failed(cannot_connect(connection.error()));
      }
    }
  }

  // The server acknowledged the line settings for its device.
  bool verdict_at_set_up() const override { return true; }

  std::string encode(std::string_view data) const override {
    return telnet::escape_data(data, session_.sending_binary());
  }

  void decode(std::string_view bytes, std::string& data, std::string& reply) override {
    session_.receive(bytes, data, reply);
  }

 private:
  telnet::Session session_;
};

}  // namespace

std::unique_ptr<Framing> make_rfc2217_framing() { return std::make_unique<Rfc2217Framing>(); }

}  // namespace zorvik::serial
