// Dry runs into a file that is not there yet: the built program makes it
// when the port is named file:PATH, except under /dev and through a link
// that leads nowhere. A path that is not there and not asked to be made is
// a name not found, with a hint at what may have been meant.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "default_device.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// Sets the process's umask for as long as it lives; the program under test
// inherits it.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(umask(mask)) {}
  ~Umask() { umask(saved_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

const char* const not_found = "cannot open: No such file or directory";

TEST(DryRunEndToEnd, ANewFileIsMadeWithTheUmasksModeAndGrowsRunByRun) {
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    ScratchDirectory scratch;
    const std::string file = scratch.path() + "/radio.txt";
    {
      const Umask set(mask);
      const ChildResult r = zorvik_on("file:" + file, {"1", "5", "7050"});
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, "Command sent to radio = ;FA00007050000;");
    }
    struct stat st {};
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    // Once there, the file is appended to, named either way.
    EXPECT_EQ(zorvik_on("file:" + file, {"1", "2"}).exit_status, 0);
    EXPECT_EQ(zorvik_on(file, {"1", "3"}).exit_status, 0);
    EXPECT_EQ(file_contents(file), ";FA00007050000;;RX;;TX;");
  }
}

TEST(DryRunEndToEnd, NothingIsMadeWhereTheNameCannotBeAFile) {
  ScratchDirectory scratch;
  const std::string nowhere = scratch.path() + "/absent-target";
  const std::string dangling = scratch.path() + "/dangling";
  ASSERT_EQ(symlink(nowhere.c_str(), dangling.c_str()), 0);
  const std::string to_dev = scratch.path() + "/dev-link";
  ASSERT_EQ(symlink("/dev", to_dev.c_str()), 0);
  const std::string dev_name = "/dev/zorvik-test-nonexistent";
  ASSERT_FALSE(exists(dev_name));
  const struct {
    std::string path;
    std::string never_made;
  } cases[] = {
      {dangling, nowhere},  // the link is not followed
      {dev_name, dev_name},
      {"/dev/../dev/zorvik-test-nonexistent", dev_name},
      {to_dev + "/zorvik-test-nonexistent", dev_name},  // /dev by another name
      {scratch.path() + "/no-folder/radio", scratch.path() + "/no-folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ChildResult r = zorvik_on("file:" + c.path, {"1", "2"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.err, "zorvik: COM1 (" + c.path + "): " + not_found + "\n");
    EXPECT_FALSE(exists(c.never_made));
  }
  struct stat st {};
  ASSERT_EQ(lstat(dangling.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is left as it was";
}

TEST(DryRunEndToEnd, AFolderThatMayNotBeWrittenSaysTheFileCannotBeMade) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  // A folder anyone may enter, only root may write.
  ScratchDirectory scratch;
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::string file = scratch.path() + "/radio.txt";
  const ChildResult r = zorvik_on("file:" + file, {"1", "2"}, /*as_nobody=*/true);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err, "zorvik: COM1 (" + file + "): cannot create: Permission denied\n");
  EXPECT_FALSE(exists(file));
}

// A mistyped device or link name is not made into a file: nothing is sent,
// status 1, and the hint names what is there.
TEST(DryRunEndToEnd, APathThatIsNotThereIsNotMadeUnlessAskedFor) {
  ScratchDirectory scratch;
  const std::string link = scratch.path() + "/ts440";
  ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
  const struct {
    std::string path;
    std::string hint;
  } cases[] = {
      {"null", "; did you mean /dev/null?"},
      {scratch.path() + "/ts44", "; did you mean " + link + "?"},
      {scratch.path() + "/radio.txt", ""},
      {scratch.path() + "/no-folder/radio", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ChildOptions options;
    options.args = {"1", "5", "7050"};
    options.environment = {{"ZORVIK_COM1", c.path}};
    // A bare name is looked for where the run is.
    options.working_directory = scratch.path();
    const ChildResult r = run_child(zorvik_binary(), options);
    EXPECT_EQ(r.exit_status, 1) << how_it_ended(r);
    EXPECT_EQ(r.err, "zorvik: COM1 (" + c.path + "): " + not_found + c.hint + "\n");
    EXPECT_EQ(r.out, echo_lead + all_failed(";FA00007050000;"));
    EXPECT_FALSE(exists(c.path[0] == '/' ? c.path : scratch.path() + "/" + c.path));
  }
  // file: with no path names nothing, not even the default device, which
  // a file stands in for should the run reach for it.
  std::string device = "unread";
  bool skipped = true;
  const ChildResult r =
      zorvik_with_a_file_for_ttys0({"1", "2"}, {{"ZORVIK_COM1", "file:"}}, {}, device, skipped);
  if (skipped) GTEST_SKIP() << "needs root and a mount namespace of its own: " << r.err;
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "zorvik: ZORVIK_COM1=file: names no file: give file:PATH, such as "
            "file:/tmp/radio.txt\n");
  EXPECT_EQ(device, "") << "the default device was written";
}

}  // namespace
}  // namespace zorvik::test_support
