/*
 * Keeps the unfinished command and its overlong mark between calls, so where the input is split
 * does not change the pieces.
 */
#include "radio/command_stream.h"

namespace zorvik::radio {

std::vector<Piece> CommandStream::feed(std::string_view bytes) {
  std::vector<Piece> pieces;
  for (const char c : bytes) {
    if (c == ';') {
      // A ";" with nothing pending still gives a piece, with empty text.
      pieces.push_back({pending_, overlong_});
      pending_.clear();
      overlong_ = false;
    } else if ((c == '\r' || c == '\n') && pending_.empty()) {
      continue;
    } else if (pending_.size() < longest_command) {
      pending_ += c;
    } else {
      // Reached from the 65th character on; 64 and then ";" is not overlong.
      overlong_ = true;
    }
  }
  return pieces;
}

}  // namespace zorvik::radio
