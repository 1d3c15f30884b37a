#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

namespace zorvik::test_support {

PseudoTerminal::PseudoTerminal() {
  char name[256];
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) std::abort();
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  path_ = name;
  // Start from settings the program must change: 9600 baud, 7 data bits,
  // even parity, two stop bits, hardware and software flow control, hang-up
  // on close, carrier detect honoured. Echo and line editing are off so the
  // bytes a test sends towards the program are not echoed back.
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CLOCAL);
  t.c_cflag |= CS7 | PARENB | CSTOPB | CRTSCTS | HUPCL;
  t.c_iflag |= IXON | IXOFF;
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  tcsetattr(slave_, TCSANOW, &t);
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

std::string PseudoTerminal::read_some(int wait_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return "";
  char buffer[256];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::string> complete_commands(std::string& pending, std::string_view bytes) {
  std::vector<std::string> commands;
  for (const char c : bytes) {
    if (c != ';') {
      pending += c;
      continue;
    }
    commands.push_back(std::move(pending));
    pending.clear();
  }
  return commands;
}

void PseudoTerminal::send(const std::string& bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
}

void PseudoTerminal::stall() {
  const int fd = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) std::abort();
  const std::string block(512, stall_filler);
  // The kernel moves bytes between its buffers in the background, so room
  // can appear just after a write was refused: fill until it stays full.
  for (int quiet = 0; quiet < 5;) {
    ssize_t taken = 0;
    for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) taken += n;
    for (ssize_t n; (n = write(fd, block.data(), 1)) > 0;) taken += n;
    quiet = taken == 0 ? quiet + 1 : 0;
    poll(nullptr, 0, 20);
  }
  close(fd);
}

void PseudoTerminal::hang_up() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

termios PseudoTerminal::settings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

}  // namespace zorvik::test_support
