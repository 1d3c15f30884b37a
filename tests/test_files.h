#pragma once
// Small helpers shared by the end-to-end tests: scratch files, and the check
// that several runs' texts reached the radio whole, one after another.

#include <gtest/gtest.h>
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
