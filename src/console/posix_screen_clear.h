#pragma once
// How the terminal on a POSIX host clears its screen, as its own terminfo
// description (named by TERM) says: terminals differ, and one that cannot
// clear must not be sent escape sequences it would print.

#include <string>

namespace zorvik::console {

// The bytes that clear the screen of the terminal on `fd` and put the
// cursor at the top left, padding included; "" when TERM is unset or empty,
// names no description, or the terminal has no clear (TERM=dumb), and when
// the system has no terminfo library. Prints nothing, whatever goes wrong.
std::string terminfo_clear_sequence(int fd);

}  // namespace zorvik::console
