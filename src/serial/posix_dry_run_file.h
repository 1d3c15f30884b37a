#pragma once
// A path that is not there: a dry run into a new file when the port's name
// asks for one (ZORVIK_COM1=file:/tmp/radio.txt makes the file, so that a
// command can be tried out without a radio), else a name that was likely
// mistyped, for which a hint names what is there.

#include <string>

namespace zorvik::serial {

// Creates `path` as a new, empty file (mode 0666 less the umask) and opens
// it with `flags` (the port's own open flags). Nothing is made under /dev,
// where only the system makes device nodes, and an existing name is never
// taken, not even a symbolic link that leads nowhere: such a link is not
// followed. Returns the descriptor, or -1 with errno set (EEXIST when the
// name is taken or lies under /dev).
int create_dry_run_file(const std::string& path, int flags);

// What `path`, which is not there, may have meant, as "; did you mean
// /dev/ttyUSB0?": for a bare name the device of that name under /dev, else
// a name in the same folder one typing slip away (a letter left out, added,
// changed, or two swapped: ts44 for ts440). "" when nothing is near.
std::string missing_path_hint(const std::string& path);

}  // namespace zorvik::serial
