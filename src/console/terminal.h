#pragma once
// The console as the program sees it: text out, characters in, a screen
// clear and a line for problems. The host's implementation is made by
// `make_host_terminal`; tests hand in their own.

#include <cstddef>
#include <memory>
#include <string_view>

#include "clock/clock.h"

namespace zorvik::console {

// How long all the writes of one run to standard output and standard error
// together may wait for room: a reader that never reads (a full pipe, a
// stopped pager) must not hold up the run, let alone the radio. Once it is
// spent, what does not fit at once is dropped at once, so a run with many
// lines to say ends as soon as one with a single line.
inline constexpr int output_bound_ms = 2000;

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Writes `text` to standard output at once, unbuffered, so a prompt shows
  // before its reply is read, waiting for room at most what is left of
  // `output_bound_ms`;
  // everything written before it has gone out first. Returns false when not
  // all of it went: the output has gone away (a closed pipe) or stayed
  // full. The run goes on either way.
  virtual bool write(std::string_view text) = 0;

  // Writes as much of `text` as standard output takes without waiting at
  // all, and returns how many bytes that was: for the echo of a command on
  // its way, which must never wait for the screen.
  virtual std::size_t write_now(std::string_view text) = 0;

  // Clears the whole screen and puts the cursor at the top left; does nothing
  // when standard output is not a terminal, so captured output stays clean.
  virtual void clear() = 0;

  // Writes one line about a problem to standard error ("zorvik: " + line),
  // with any control character in it written as an escape, so that what a
  // report quotes can neither break the line nor drive the terminal. Waits
  // at most what is left of `output_bound_ms`, after everything written
  // before it, to either stream, has gone.
  virtual void report(std::string_view line) = 0;

  // As `report`, but every character of `line` is written however long its
  // words: for a line that must show all it holds (the byte trace), whose
  // maker bounds its length.
  virtual void report_whole(std::string_view line) = 0;

  // The next characters of standard input, at least one, as one read
  // brings them: from a terminal a line at most, so that nothing is taken
  // before its prompt asks; from a pipe or a file as much as one large read
  // takes. Empty at the end of the input or on a read
  // error. Blocks until a character comes. What it views stays valid until
  // the next call.
  virtual std::string_view read_some() = 0;

  // What the token reader answers at the end of the input.
  static constexpr int end_of_input = -1;
};

// The process's own standard input, output and error; the bounds of its
// writes are measured on `clock`.
std::unique_ptr<Terminal> make_host_terminal(clock::Clock& clock);

}  // namespace zorvik::console
