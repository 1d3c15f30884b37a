#pragma once
// A terminal's line speed in bits per second, read back as the kernel holds
// it (termios2 on Linux), so speeds with no termios constant (250000) can be
// checked as well as the standard ones.

#include <string>

namespace zorvik::test_support {

struct LineSpeeds {
  long input = -1;  // -1 when the terminal could not be read
  long output = -1;
  bool custom = false;  // the output speed is given in bits per second (BOTHER), not a constant
};

// The speeds of the terminal at `path`, opened without becoming ours.
LineSpeeds line_speeds(const std::string& path);

}  // namespace zorvik::test_support
