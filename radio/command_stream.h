#pragma once
// Cuts what arrives on the line into commands at each ";". Line breaks
// before a command are dropped, so a hand-typed "FA;" followed by Enter
// reads as "FA". A command longer than `longest_command` characters is cut
// off: it comes out once, marked overlong, when its ";" arrives, and what
// lay beyond the limit is dropped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::radio {

struct Piece {
  std::string text;  // without the ";"
  bool overlong = false;
};

class CommandStream {
 public:
  // Well above the longest real command (MW, 23 characters).
  static constexpr std::size_t longest_command = 64;

  // The commands that `bytes` completes, in order; an unfinished one is
  // kept for the next call.
  std::vector<Piece> feed(std::string_view bytes);

 private:
  std::string pending_;
  bool overlong_ = false;
};

}  // namespace zorvik::radio
