#include "serial/query.h"

#include <string>

#include "serial/deadline.h"

namespace zorvik::serial {

namespace {

long long after(int bound_ms) { return monotonic_ms() + (bound_ms > 0 ? bound_ms : 0); }

// Read in pieces of at most this many bytes: more than any answer.
constexpr std::size_t piece_size = 256;

}  // namespace

std::size_t drop_waiting(Port& port) {
  std::size_t dropped = 0;
  std::uint8_t byte = 0;
  while (dropped < most_dropped && port.take_waiting(byte)) ++dropped;
  return dropped;
}

LineStatus send_query(Port& port, std::string_view query, int bound_ms) {
  const long long deadline = after(bound_ms);
  for (const char ch : query) {
    const LineStatus status = port.write_byte(static_cast<std::uint8_t>(ch), left_ms(deadline));
    if (status != LineStatus::done) return status;
  }
  return port.drain(left_ms(deadline));
}

LineStatus read_answer(Port& port, int bound_ms,
                       const std::function<bool(std::string_view piece)>& take) {
  const long long deadline = after(bound_ms);
  for (;;) {
    const int left = left_ms(deadline);
    if (left == 0) return LineStatus::timed_out;
    std::string piece;
    const LineStatus status = port.read(piece, piece_size, left);
    // A read that timed out has used up the bound it was given.
    if (status != LineStatus::done) return status;
    if (take(piece)) return LineStatus::done;
  }
}

}  // namespace zorvik::serial
