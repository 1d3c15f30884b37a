#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

namespace zorvik::testing {

PseudoTerminal::PseudoTerminal() {
  char name[256];
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) std::abort();
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  path_ = name;
  // The slave starts cooked; the radio's side of the test sees raw bytes only
  // once the program has set the line up, which is part of what is tested.
  termios t{};
  tcgetattr(master_, &t);
  cfmakeraw(&t);
  tcsetattr(master_, TCSANOW, &t);
}

PseudoTerminal::~PseudoTerminal() {
  close(master_);
  close(slave_);
}

std::string PseudoTerminal::received(int quiet_ms) {
  std::string bytes;
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0 || !(p.revents & POLLIN)) break;
    char buffer[1024];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void PseudoTerminal::send(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
}

termios PseudoTerminal::settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

}  // namespace zorvik::testing
