#include "serial/posix_dry_run_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace zorvik::serial {
namespace {

// A scratch folder with a few names in it, removed afterwards.
class Folder {
 public:
  Folder() {
    std::string pattern = "/tmp/zorvik-hint-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (const char* name : {"ts440", "ts870", "radio.txt"}) {
      std::ofstream(path_ + "/" + name) << "";
    }
  }
  ~Folder() {
    for (const char* name : {"ts440", "ts870", "radio.txt"}) ::unlink((path_ + "/" + name).c_str());
    ::rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(MissingPathHint, NamesWhatWasLikelyMeant) {
  const Folder folder;
  const std::string& f = folder.path();
  const struct {
    std::string path;
    std::string hint;
  } cases[] = {
      // A bare name of a device under /dev.
      {"null", "; did you mean /dev/null?"},
      {"tty", "; did you mean /dev/tty?"},
      // One slip from a name in the same folder.
      {f + "/ts44", "; did you mean " + f + "/ts440?"},
      {f + "/ts4400", "; did you mean " + f + "/ts440?"},
      {f + "/ts450", "; did you mean " + f + "/ts440?"},
      {f + "/ts404", "; did you mean " + f + "/ts440?"},
      {f + "/radio.tx", "; did you mean " + f + "/radio.txt?"},
      // Nothing near.
      {f + "/ts4", ""},
      {f + "/kenwood", ""},
      {f + "/no-folder/ts440", ""},
      {f + "/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(missing_path_hint(c.path), c.hint);
  }
}

}  // namespace
}  // namespace zorvik::serial
