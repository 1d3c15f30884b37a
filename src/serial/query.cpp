/*
 * Derives waiting times from the line settings and reads a port within them. One loop drops input
 * until the line falls silent, the other hands pieces to a callback until it is satisfied; both
 * hold to the caller's deadline however many reads they take.
 */
#include "serial/query.h"

#include <string>

#include "serial/bounds.h"

namespace zorvik::serial {

namespace {

// Read in pieces of at most this many bytes: more than any answer.
constexpr std::size_t piece_size = 256;

}  // namespace

int answer_bound_ms(const LineSettings& line, std::size_t query_characters) {
  // Line time is counted for the query going out as well as the longest answer coming back.
  return radio_answer_ms +
         static_cast<int>(line_time_ms(query_characters + longest_answer_characters, line));
}

int quiet_ms(const LineSettings& line) {
  return static_cast<int>(line_time_ms(quiet_characters, line)) + adapter_latency_ms;
}

int confirm_bound_ms(const LineSettings& line) {
  return confirm_answer_bounds * answer_bound_ms(line, 3);
}

LineStatus discard_until_quiet(Port& port, int quiet_ms, const clock::Deadline& deadline,
                               const std::function<void(std::string_view piece)>& seen) {
  for (;;) {
    const int left = deadline.left_ms();
    // Done here means only that time ran out: input may still be arriving.
    if (left == 0) return LineStatus::done;
    std::string piece;
    // Each piece restarts the quiet wait, cut to the time left: with 12 ms left and a quiet time
    // of 30, it waits 12.
    const LineStatus status = port.read(piece, piece_size, left < quiet_ms ? left : quiet_ms);
    if (status == LineStatus::timed_out) return LineStatus::done;
    if (status == LineStatus::failed) return status;
    if (seen) seen(piece);
  }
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
    // An answer may be split over several reads, so `take` must itself keep what earlier pieces
    // held.
    if (take(piece)) return LineStatus::done;
  }
}

}  // namespace zorvik::serial
