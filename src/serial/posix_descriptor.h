#pragma once
// What every POSIX file of the serial side shares: a descriptor that closes
// itself, the system's reason for an errno, and a sleep that outlasts
// signals.

#include <string>

namespace zorvik::serial {

// Owns one file descriptor (none when below 0) and closes it when it goes,
// keeping errno as it was, so that a failure's reason survives the cleanup.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// strerror's words for `error` ("No space left on device").
std::string system_reason(int error);

// Sleeps `ms` milliseconds, the whole of them even when a signal comes.
void sleep_ms(long ms);

// A program started with standard input, output or error closed gets the
// next descriptor on that number, and would then echo to the radio, take
// the radio's bytes for the operator's replies or report to it. `fd` is
// moved above them, so the closed stream stays closed and its reads and
// writes fail. No descriptor (with errno set) when it cannot be moved.
Descriptor above_standard_streams(Descriptor fd);

}  // namespace zorvik::serial
