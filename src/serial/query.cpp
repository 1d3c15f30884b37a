#include "serial/query.h"

#include <string>

namespace zorvik::serial {

namespace {

// Read in pieces of at most this many bytes: more than any answer.
constexpr std::size_t piece_size = 256;

}  // namespace

std::size_t drop_waiting(Port& port) {
  std::size_t dropped = 0;
  std::uint8_t byte = 0;
  while (dropped < most_dropped && port.take_waiting(byte)) ++dropped;
  return dropped;
}

LineStatus send_query(Port& port, std::string_view query, const clock::Deadline& deadline) {
  for (const char ch : query) {
    const LineStatus status = port.write_byte(static_cast<std::uint8_t>(ch), deadline.left_ms());
    if (status != LineStatus::done) return status;
  }
  return port.drain(deadline.left_ms());
}

LineStatus read_answer(Port& port, const clock::Deadline& deadline,
                       const std::function<bool(std::string_view piece)>& take) {
  for (;;) {
    const int left = deadline.left_ms();
    if (left == 0) return LineStatus::timed_out;
    std::string piece;
    const LineStatus status = port.read(piece, piece_size, left);
    // A read that timed out has used up the bound it was given.
    if (status != LineStatus::done) return status;
    if (take(piece)) return LineStatus::done;
  }
}

}  // namespace zorvik::serial
