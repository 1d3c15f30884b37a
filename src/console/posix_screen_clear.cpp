// terminfo through the system's tinfo library, loaded only when a screen is
// to be cleared: bound at start-up, the library cost every run more than the
// rest of its start-up together, and most runs never clear. <term.h> defines
// many short macros (lines, columns, tab...), so it is kept to this file; it
// gives the functions' types, which the loaded library's symbols have.

#include "console/posix_screen_clear.h"

#include <dlfcn.h>
#include <term.h>

namespace zorvik::console {

namespace {

// The names the library goes by: ncurses built with a separate tinfo
// library (Debian, Fedora), else the whole of ncurses (macOS's last).
constexpr const char* library_names[] = {"libtinfo.so.6", "libncursesw.so.6", "libncurses.so.6",
                                         "libncurses.dylib"};

// tputs hands over one character at a time, with nowhere to say where to:
// the sequence is gathered here while it runs.
std::string* gathering = nullptr;

int gather(int c) {
  gathering->push_back(static_cast<char>(c));
  return c;
}

template <typename Function>
bool look_up(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

std::string sequence_from(void* library, int fd) {
  decltype(&::setupterm) setup = nullptr;
  decltype(&::tigetstr) get_string = nullptr;
  decltype(&::tputs) put = nullptr;
  decltype(&::set_curterm) set_terminal = nullptr;
  decltype(&::del_curterm) delete_terminal = nullptr;
  if (!look_up(library, "setupterm", setup) || !look_up(library, "tigetstr", get_string) ||
      !look_up(library, "tputs", put) || !look_up(library, "set_curterm", set_terminal) ||
      !look_up(library, "del_curterm", delete_terminal)) {
    return {};
  }
  // With somewhere to put the status, setupterm reports a missing or
  // unknown TERM there instead of printing it and ending the program.
  int status = 0;
  if (setup(nullptr, fd, &status) != 0) return {};  // curses.h calls 0 OK
  std::string sequence;
  // A missing capability is null, one that is not a string (char*)-1.
  const char* const text = get_string("clear");
  if (text != nullptr && text != reinterpret_cast<const char*>(-1)) {
    gathering = &sequence;
    // Padding ("$<50>") becomes what the terminal needs, if anything.
    put(text, /*affcnt=*/1, gather);
    gathering = nullptr;
  }
  // The description setupterm made is the library's current one: taken
  // back from it, then freed.
  delete_terminal(set_terminal(nullptr));
  return sequence;
}

}  // namespace

std::string terminfo_clear_sequence(int fd) {
  for (const char* name : library_names) {
    // Left loaded, as a linked library would be: what setupterm keeps
    // (the terminal's name, its tables) stays reachable through the
    // library's own variables until the program ends.
    void* const library = ::dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (library != nullptr) return sequence_from(library, fd);
  }
  return {};  // no terminfo library: a terminal nothing is known of
}

}  // namespace zorvik::console
