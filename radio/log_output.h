#pragma once
// One of the radio's standard streams as a log that never blocks it: lines
// wait in a bounded queue and go out as fast as the stream takes them, each
// write made only once poll (without waiting) says the stream has room, and
// no larger than a pipe takes whole. So a reader that stops reading never
// stops the radio. The stream's file status flags are left alone, as the
// shell may share the stream with other programs.
//
// When the queue is full, further lines are dropped; once there is room
// again the log says so in one line where they were lost:
// "zorvik-radio: log full; N line(s) dropped". A stream that fails (its
// reader has gone) takes nothing more, silently.

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::radio {

class LogOutput {
 public:
  static constexpr std::size_t default_capacity = 64 * 1024;

  explicit LogOutput(int fd, std::size_t capacity = default_capacity);

  int fd() const { return fd_; }

  // Queues `text` and a line break, or drops it when the queue is full.
  void line(std::string_view text);

  // Queues `text` as it is, however full the queue is: for what must not
  // be lost, such as the state at exit.
  void text_beyond_limit(std::string_view text);

  // Whether anything waits to be written; then poll fd() for POLLOUT and
  // call `write_ready`.
  bool waiting() const { return !broken_ && sent_ < queue_.size(); }

  // Writes what the stream takes now, without waiting.
  void write_ready();

  // At exit: writes the rest, waiting at most `patience_ms` each time the
  // stream has no room, and giving up at once when `stop_fd` (if not -1)
  // becomes readable.
  void finish(int stop_fd, int patience_ms);

  // Lines dropped and not yet reported in the log.
  std::size_t dropped() const { return dropped_; }

 private:
  std::size_t queued() const { return queue_.size() - sent_; }
  bool has_room(std::size_t bytes) const { return queued() + bytes <= capacity_; }
  void report_dropped_if_room(std::size_t then_bytes);
  // Writes one piece without waiting; false when the stream has no room.
  bool write_piece();

  int fd_;
  std::size_t capacity_;
  bool socket_ = false;
  bool broken_ = false;
  std::string queue_;
  std::size_t sent_ = 0;  // how much of queue_ is written
  std::size_t dropped_ = 0;
};

}  // namespace zorvik::radio
