// The tests' own launcher: what the caller's environment says to zorvik
// never reaches a run, so the suite gives the same answers on a radio
// owner's machine with their settings exported as on a bare one.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

// Sets variables in this process's environment for the life of the object.
class Exported {
 public:
  explicit Exported(std::vector<std::pair<std::string, std::string>> variables)
      : variables_(std::move(variables)) {
    for (const auto& [name, value] : variables_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~Exported() {
    for (const auto& [name, value] : variables_) unsetenv(name.c_str());
  }
  Exported(const Exported&) = delete;
  Exported& operator=(const Exported&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
};

TEST(Harness, TheCallersZorvikSettingsNeverReachARun) {
  ScratchDirectory scratch;
  const std::string file = scratch.path() + "/radio.txt";
  // Each of these would change the run: a confirmation asked of a file that
  // never answers, a line that is not one, a port led elsewhere, a warning.
  const Exported exported({{"ZORVIK_CONFIRM", "1"},
                           {"ZORVIK_COM1_LINE", "4800,8N9"},
                           {"ZORVIK_COM2", scratch.path() + "/other.txt"},
                           {"ZORVIK_COMM1", "/dev/null"}});
  const ChildResult r = zorvik_on("file:" + file, {"1", "2"});
  EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\n" << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "Command sent to radio = ;RX;");
  EXPECT_EQ(file_contents(file), ";RX;");
}

}  // namespace
}  // namespace zorvik::test_support
