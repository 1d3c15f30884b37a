// libFuzzer target for what a network port reads from outside: the bytes a
// telnet server sends, which must decode the same however the connection
// cuts them up, rigctld's reply likewise, and a port's name, which is
// either refused with a reason or read into an address that reads back the
// same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "serial/network_address.h"
#include "serial/rigctld_protocol.h"
#include "serial/telnet.h"

namespace {

using namespace zorvik::serial;

void check_telnet(std::string_view bytes, std::size_t cut) {
  telnet::Session whole;
  whole.start(true);
  std::string data, reply;
  whole.receive(bytes, data, reply);

  telnet::Session pieces;
  pieces.start(true);
  std::string piece_data, piece_reply;
  const std::size_t step = cut % 7 + 1;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    pieces.receive(bytes.substr(at, step), piece_data, piece_reply);
  }
  if (data != piece_data || reply != piece_reply) std::abort();
  // Data never holds more than came, and every answer is a whole command.
  if (data.size() > bytes.size() || reply.size() % 3 != 0) std::abort();
}

void check_rigctld(std::string_view bytes, std::size_t cut) {
  const Result<RigctldRequest> request = rigctld_request("FA;", RigctldWants::answer);
  if (!request) std::abort();
  RigctldReplyReader whole(*request, 256);
  whole.take(bytes);
  RigctldReplyReader pieces(*request, 256);
  const std::size_t step = cut % 7 + 1;
  for (std::size_t at = 0; at < bytes.size(); at += step) pieces.take(bytes.substr(at, step));
  if (whole.state() != pieces.state() || whole.code() != pieces.code() ||
      whole.answer() != pieces.answer()) {
    std::abort();
  }
  // A reply read is a code rigctld gives, within the cap; a broken one says why.
  using State = RigctldReplyReader::State;
  if (whole.state() == State::done && (whole.code() > 0 || whole.code() < -9999)) std::abort();
  if (whole.state() == State::broken && whole.problem().empty()) std::abort();
  if (bytes.size() > 256 && whole.state() != State::broken) std::abort();
}

void check_name(std::string_view name) {
  const auto address = parse_network_name(name);
  if (!address) {
    if (address.problem().empty()) std::abort();
    return;
  }
  const bool v6 = address->host.find(':') != std::string::npos;
  const std::string again =
      std::string(address->protocol == NetworkProtocol::raw ? "socket://" : "rfc2217://") +
      (v6 ? "[" + address->host + "]" : address->host) + ":" + std::to_string(address->port);
  const auto second = parse_network_name(again);
  if (!second || !(*second == *address)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_telnet(bytes, size > 0 ? data[0] : 0);
  check_rigctld(bytes, size > 0 ? data[0] : 0);
  check_name(bytes);
  check_name("socket://" + std::string(bytes));
  check_name("rfc2217://[" + std::string(bytes));
  return 0;
}
