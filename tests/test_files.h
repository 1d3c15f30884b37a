#pragma once
// Small helpers shared by the end-to-end tests: scratch files, a FIFO that
// is all but full, and the check that several runs' texts reached the radio
// whole, one after another.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorvik::test_support {

// A path for a scratch file of this test process, under $TMPDIR or /tmp.
inline std::string temporary_path(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/zorvik-test-" + std::to_string(getpid()) + "-" + name;
}

// A fresh directory of its own for a test's scratch files, removed with
// everything in it when the object goes.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = temporary_path("XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchDirectory() {
    const std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A FIFO in a scratch directory whose pipe (one page) is filled with '#'
// but for `room` bytes, with a reader that reads only when asked: a program
// writing to it finds room for `room` bytes, then waits. `ready()` says
// whether it could be made so.
class FilledFifo {
 public:
  static constexpr std::size_t page = 4096;

  explicit FilledFifo(std::size_t room) : path_(dir_.path() + "/fifo"), fill_(page - room, '#') {
    if (mkfifo(path_.c_str(), 0600) != 0) return;
    reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ready_ = reader_ >= 0 && writer_ >= 0 && fcntl(reader_, F_SETPIPE_SZ, page) == page &&
             write(writer_, fill_.data(), fill_.size()) == static_cast<ssize_t>(fill_.size());
  }
  ~FilledFifo() {
    if (reader_ >= 0) close(reader_);
    if (writer_ >= 0) close(writer_);
  }
  FilledFifo(const FilledFifo&) = delete;
  FilledFifo& operator=(const FilledFifo&) = delete;

  bool ready() const { return ready_; }
  const std::string& path() const { return path_; }
  const std::string& fill() const { return fill_; }

  // How many bytes are in the pipe.
  std::size_t queued() const {
    int n = 0;
    return ioctl(reader_, FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
  }

  // Everything in the pipe now, the fill included.
  std::string read_all() {
    std::string got;
    char buffer[8192];
    for (ssize_t n; (n = read(reader_, buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  ScratchDirectory dir_;
  std::string path_;
  std::string fill_;
  int reader_ = -1;
  int writer_ = -1;
  bool ready_ = false;
};

// What a run's echo starts with.
inline const std::string echo_lead = "Command sent to radio = ";

// The echo of a run that could send none of `text`: each character, then
// "Error sending: " and the character again, on a line of its own.
inline std::string all_failed(const std::string& text) {
  std::string out;
  for (const char c : text) out += std::string(1, c) + "Error sending: " + c + "\n";
  return out;
}

// Whether `received` is exactly the `texts`, each whole, in some order: each
// is taken off the front in turn, so an interleaved character fails it.
inline ::testing::AssertionResult arrived_whole(const std::string& received,
                                                std::vector<std::string> texts) {
  std::string rest = received;
  while (!rest.empty()) {
    const auto it = std::find_if(texts.begin(), texts.end(),
                                 [&](const std::string& t) { return rest.rfind(t, 0) == 0; });
    if (it == texts.end()) {
      return ::testing::AssertionFailure() << "interleaved at: " << rest << "\nall: " << received;
    }
    rest.erase(0, it->size());
    texts.erase(it);
  }
  if (!texts.empty()) return ::testing::AssertionFailure() << "missing: " << texts.front();
  return ::testing::AssertionSuccess();
}

}  // namespace zorvik::test_support
