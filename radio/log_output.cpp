#include "radio/log_output.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zorvik::radio {

namespace {

// A pipe takes a write of up to PIPE_BUF bytes whole once poll reports room,
// and a terminal that reports room takes this much without waiting too.
constexpr std::size_t largest_piece = 512;

std::string dropped_notice(std::size_t lines) {
  return "zorvik-radio: log full; " + std::to_string(lines) + " line(s) dropped\n";
}

}  // namespace

LogOutput::LogOutput(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
  struct stat st {};
  socket_ = ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

void LogOutput::report_dropped_if_room(std::size_t then_bytes) {
  if (dropped_ == 0) return;
  const std::string notice = dropped_notice(dropped_);
  if (!has_room(notice.size() + then_bytes)) return;
  queue_ += notice;
  dropped_ = 0;
}

void LogOutput::line(std::string_view text) {
  if (broken_) return;
  const std::size_t size = text.size() + 1;
  report_dropped_if_room(size);
  if (dropped_ > 0 || !has_room(size)) {
    ++dropped_;
    return;
  }
  queue_.append(text.data(), text.size());
  queue_ += '\n';
  write_ready();
}

void LogOutput::text_beyond_limit(std::string_view text) {
  if (broken_) return;
  if (dropped_ > 0) {
    queue_ += dropped_notice(dropped_);
    dropped_ = 0;
  }
  queue_.append(text.data(), text.size());
  write_ready();
}

bool LogOutput::write_piece() {
  const std::size_t size = std::min(queued(), largest_piece);
  ssize_t n;
  if (socket_) {
    // A socket can be asked not to wait for this one call.
    n = ::send(fd_, queue_.data() + sent_, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  } else {
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLERR | POLLNVAL)) {
      broken_ = true;
      return false;
    }
    n = ::write(fd_, queue_.data() + sent_, size);
  }
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return false;
    broken_ = true;
    return false;
  }
  sent_ += static_cast<std::size_t>(n);
  return n > 0;
}

void LogOutput::write_ready() {
  for (;;) {
    while (waiting() && write_piece()) {
    }
    if (broken_) {
      queue_.clear();
      sent_ = 0;
      dropped_ = 0;
      return;
    }
    // Keep the queue from growing without end as pieces go out.
    if (sent_ == queue_.size()) {
      queue_.clear();
      sent_ = 0;
    } else if (sent_ > capacity_) {
      queue_.erase(0, sent_);
      sent_ = 0;
    }
    if (dropped_ == 0) return;
    // Room again: say what was lost, and try to write that too.
    report_dropped_if_room(0);
    if (dropped_ > 0) return;
  }
}

void LogOutput::finish(int stop_fd, int patience_ms) {
  if (dropped_ > 0 && !broken_) {
    queue_ += dropped_notice(dropped_);
    dropped_ = 0;
  }
  for (;;) {
    write_ready();
    if (!waiting()) return;
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {stop_fd, POLLIN, 0}};
    const int ready = ::poll(fds, stop_fd >= 0 ? 2 : 1, patience_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (stop_fd >= 0 && fds[1].revents != 0)) return;
  }
}

}  // namespace zorvik::radio
