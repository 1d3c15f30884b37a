#pragma once
// The console as the program sees it: text out, characters in, a screen
// clear and a line for problems. The host's implementation is made by
// `make_host_terminal`; tests hand in their own.

#include <memory>
#include <string_view>

namespace zorvik::console {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Writes `text` to standard output at once, unbuffered, so a prompt shows
  // before its reply is read and an echoed character the moment it is sent.
  // A standard output that has gone away (a closed pipe) is ignored: the run
  // goes on.
  virtual void write(std::string_view text) = 0;

  // Clears the whole screen and puts the cursor at the top left; does nothing
  // when standard output is not a terminal, so captured output stays clean.
  virtual void clear() = 0;

  // Writes one line about a problem to standard error ("zorvik: " + line).
  virtual void report(std::string_view line) = 0;

  // The next character of standard input as 0 to 255, or `end_of_input` at
  // the end of the input or on a read error. Blocks until a character comes.
  static constexpr int end_of_input = -1;
  virtual int read_char() = 0;
};

// The process's own standard input, output and error.
std::unique_ptr<Terminal> make_host_terminal();

}  // namespace zorvik::console
