// socket://: the connection's bytes are the line's, as they are.

#include "serial/bounds.h"
#include "serial/network_framing.h"
#include "serial/port_problems.h"

namespace zorvik::serial {

namespace {

class RawFraming final : public Framing {
 public:
  // The server says nothing to a client it serves, and turns one away at
  // once, so a connection still open and quiet after refusal_wait_ms is
  // ours. Whatever the radio sent meanwhile is kept.
  SetUp set_up(Connection& connection, clock::Clock& clock, const LineSettings&) override {
    const clock::Deadline deadline(clock, refusal_wait_ms);
    std::string said;
    for (;;) {
      const int left = deadline.left_ms();
      if (left == 0) break;
      const LineStatus status = connection.receive(said, receive_size, left);
      if (connection.ended()) return turned_away(said, connection.error());
      if (status == LineStatus::failed) {
        return {SetUp::Kind::failed, cannot_connect(connection.error()), {}};
      }
      if (status == LineStatus::timed_out) break;
    }
    return {SetUp::Kind::ready, {}, said};
  }

  std::string encode(std::string_view data) const override { return std::string(data); }

  void decode(std::string_view bytes, std::string& data, std::string&) override {
    data.append(bytes);
  }
};

}  // namespace

std::unique_ptr<Framing> make_raw_framing() { return std::make_unique<RawFraming>(); }

}  // namespace zorvik::serial
