// socket://: the connection's bytes are the line's, as they are.

#include "serial/network_framing.h"

namespace zorvik::serial {

namespace {

class RawFraming final : public Framing {
 public:
  // The server says nothing to a client it serves, and turns one away at
  // once with its words and a close, before it connects its device: so the
  // connection is used at once, and the port meets a refusal when it comes.
  SetUp set_up(Connection&, clock::Clock&, const LineSettings&) override {
    return {SetUp::Kind::ready, {}, {}};
  }

  bool verdict_at_set_up() const override { return false; }

  std::string encode(std::string_view data) const override { return std::string(data); }

  void decode(std::string_view bytes, std::string& data, std::string&) override {
    data.append(bytes);
  }
};

}  // namespace

std::unique_ptr<Framing> make_raw_framing() { return std::make_unique<RawFraming>(); }

}  // namespace zorvik::serial
