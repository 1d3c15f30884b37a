#include "serial/query.h"

#include <string>

#include "serial/bounds.h"
#include "serial/deadline.h"

namespace zorvik::serial {

namespace {

long long after(int bound_ms) { return monotonic_ms() + (bound_ms > 0 ? bound_ms : 0); }

// Read in pieces of at most this many bytes: more than any answer.
constexpr std::size_t piece_size = 256;

}  // namespace

int answer_bound_ms(const LineSettings& line, std::size_t query_characters) {
  return radio_answer_ms +
         static_cast<int>(line_time_ms(query_characters + longest_answer_characters, line));
}

int quiet_ms(const LineSettings& line) {
  return static_cast<int>(line_time_ms(quiet_characters, line)) + quiet_margin_ms;
}

int confirm_bound_ms(const LineSettings& line) {
  return confirm_answer_bounds * answer_bound_ms(line, 3);
}

LineStatus discard_until_quiet(Port& port, int quiet_ms, int bound_ms,
                               const std::function<void(std::string_view piece)>& seen) {
  const long long deadline = after(bound_ms);
  for (;;) {
    const int left = left_ms(deadline);
    if (left == 0) return LineStatus::done;
    std::string piece;
    const LineStatus status = port.read(piece, piece_size, left < quiet_ms ? left : quiet_ms);
    if (status == LineStatus::timed_out) return LineStatus::done;
    if (status == LineStatus::failed) return status;
    if (seen) seen(piece);
  }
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
