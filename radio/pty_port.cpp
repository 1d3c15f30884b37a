// All pseudo-terminal and file-system work of the radio lives here.

#include "radio/pty_port.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace zorvik::radio {

namespace {

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Raw 4800 baud, 8 data bits, no parity, one stop bit, no flow control, no
// echo: the radio's own line settings.
bool set_radio_line(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, B4800) != 0 || ::cfsetospeed(&t, B4800) != 0) return false;
  return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// What the symbolic link at `link` leads to when that is a device someone
// may be using: a pseudo-terminal (another radio's port, or a terminal) or
// another character device. "" when it leads nowhere (left by a radio that
// was killed) or to something else.
std::string live_device(const std::string& link) {
  struct stat st {};
  if (::stat(link.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  char* resolved = ::realpath(link.c_str(), nullptr);
  const std::string target = resolved != nullptr ? resolved : link;
  ::free(resolved);
  // Pseudo-terminal slaves have majors 136 to 143.
  const unsigned int major_number = major(st.st_rdev);
  if (target.rfind("/dev/pts/", 0) == 0 || (major_number >= 136 && major_number <= 143)) {
    return target + ", a pseudo-terminal in use (another radio's port?)";
  }
  return target + ", a character device";
}

}  // namespace

std::unique_ptr<PtyPort> PtyPort::create(std::string& error) {
  std::unique_ptr<PtyPort> port(new PtyPort);
  port->master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (port->master_ < 0) {
    error = reason("cannot create a pseudo-terminal");
    return nullptr;
  }
  char name[128];
  if (::grantpt(port->master_) != 0 || ::unlockpt(port->master_) != 0 ||
      ::ptsname_r(port->master_, name, sizeof name) != 0) {
    error = reason("cannot prepare the pseudo-terminal");
    return nullptr;
  }
  port->path_ = name;
  ::fcntl(port->master_, F_SETFL, ::fcntl(port->master_, F_GETFL) | O_NONBLOCK);
  if (!port->take_hold()) {
    error = reason(("cannot open " + port->path_).c_str());
    return nullptr;
  }
  if (!set_radio_line(port->hold_)) {
    error = reason(("cannot set up " + port->path_).c_str());
    return nullptr;
  }
  return port;
}

PtyPort::~PtyPort() {
  remove_link();
  if (hold_ >= 0) ::close(hold_);
  if (master_ >= 0) ::close(master_);
}

bool PtyPort::take_hold() {
  hold_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  return hold_ >= 0;
}

std::string PtyPort::make_link(const std::string& link) {
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) return link + " exists and is not a symbolic link";
    const std::string in_use = live_device(link);
    if (!in_use.empty()) return link + " already leads to " + in_use + "; not replaced";
    if (::unlink(link.c_str()) != 0) return reason(("cannot replace " + link).c_str());
  }
  if (::symlink(path_.c_str(), link.c_str()) != 0) {
    return reason(("cannot make the link " + link).c_str());
  }
  link_ = link;
  return {};
}

void PtyPort::remove_link() {
  if (link_.empty()) return;
  char target[256];
  const ssize_t n = ::readlink(link_.c_str(), target, sizeof target - 1);
  if (n >= 0 && std::string_view(target, static_cast<std::size_t>(n)) == path_) {
    ::unlink(link_.c_str());
  }
  link_.clear();
}

void PtyPort::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyPort::client_wrote() {
  if (hold_ < 0) return;
  ::close(hold_);
  hold_ = -1;
}

std::size_t PtyPort::clients_gone() {
  if (hold_ < 0 && !take_hold()) return 0;
  // Read rather than flushed at once: a read first waits for answers still
  // on their way into the line's buffer, so none is missed or counted short.
  std::size_t dropped = 0;
  char buffer[256];
  for (;;) {
    const ssize_t n = ::read(hold_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
  return dropped;
}

}  // namespace zorvik::radio
