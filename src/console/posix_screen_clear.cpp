// terminfo through the system's tinfo library. <term.h> defines many short
// macros (lines, columns, tab...), so it is kept to this file.

#include "console/posix_screen_clear.h"

#include <term.h>

namespace zorvik::console {

namespace {

// tputs hands over one character at a time, with nowhere to say where to:
// the sequence is gathered here while it runs.
std::string* gathering = nullptr;

int gather(int c) {
  gathering->push_back(static_cast<char>(c));
  return c;
}

}  // namespace

std::string terminfo_clear_sequence(int fd) {
  // With somewhere to put the status, setupterm reports a missing or
  // unknown TERM there instead of printing it and ending the program.
  int status = 0;
  if (::setupterm(nullptr, fd, &status) != 0) return {};  // curses.h calls 0 OK
  std::string sequence;
  // A missing capability is null, one that is not a string (char*)-1.
  const char* const text = ::tigetstr("clear");
  if (text != nullptr && text != reinterpret_cast<const char*>(-1)) {
    gathering = &sequence;
    // Padding ("$<50>") becomes what the terminal needs, if anything.
    ::tputs(text, /*affcnt=*/1, gather);
    gathering = nullptr;
  }
  ::del_curterm(cur_term);
  return sequence;
}

}  // namespace zorvik::console
