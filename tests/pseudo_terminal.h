#pragma once
// A pseudo-terminal standing in for the radio: the program under test opens
// the slave side by its path; the test reads what arrives on the master side
// and reads back the line settings the program left on it.

#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::test_support {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The slave's device path, for ZORVIK_COMn.
  const std::string& path() const { return path_; }

  // Everything that has arrived so far, waiting up to `quiet_ms` for more
  // after the last byte.
  std::string received(int quiet_ms = 50);

  // Sends bytes towards the program, as the radio would.
  void send(const std::string& bytes);

  // The line settings as the program left them.
  termios settings() const;

  int master() const { return master_; }

  // What the program has written, as one read brings it, waiting up to
  // `wait_ms` for it to begin; "" when nothing came.
  std::string read_some(int wait_ms);

  // Fills the line's buffers until it takes no more, as a radio that has
  // stopped reading: the program's next write finds no room. What was put
  // in is `stall_filler` bytes, which `received` returns like any other.
  void stall();
  static constexpr char stall_filler = '#';

  // Closes the master side, as when the radio's interface is unplugged: the
  // slave hangs up, and the program's writes to it fail from then on.
  void hang_up();

 private:
  int master_ = -1;
  int slave_ = -1;  // held open so the line keeps its settings between opens
  std::string path_;
};

// The commands `bytes` completes, cut at each ';' without it ("FA", "IF";
// "" for the empty command of ";;"), as a radio reads them; what follows
// the last ';' stays in `pending` for the bytes to come.
std::vector<std::string> complete_commands(std::string& pending, std::string_view bytes);

}  // namespace zorvik::test_support
