#pragma once
// A dry run into a file that is not there yet: ZORVIK_COM1=/tmp/radio.txt
// makes the file, so that a command can be tried out without a radio.

#include <string>

namespace zorvik::serial {

// Creates `path` as a new, empty file (mode 0666 less the umask) and opens
// it with `flags` (the port's own open flags). Nothing is made under /dev,
// where only the system makes device nodes, and an existing name is never
// taken, not even a symbolic link that leads nowhere: such a link is not
// followed. Returns the descriptor, or -1 with errno set (EEXIST when the
// name is taken or lies under /dev).
int create_dry_run_file(const std::string& path, int flags);

}  // namespace zorvik::serial
