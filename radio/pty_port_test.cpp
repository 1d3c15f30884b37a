/*
 * Runs PtyPort against real pseudo-terminals and symbolic links, with a new temporary directory
 * for each test. A test puts something at the link's path, calls make_link, compares the text it
 * returns (empty on success) and reads the path back to see what is there. Folder is declared
 * ahead of the ports, so a port that removes its link on destruction does so while the directory
 * still exists.
 */
#include "radio/pty_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace zorvik::radio {
namespace {

// A fresh directory for one test's links, removed with all in it.
struct Folder {
  Folder() {
    // mkdtemp writes the name it chose over the X's, so it needs an array it may change, not a
    // literal.
    char name[] = "/tmp/zorvik-radio-port-XXXXXX";
    EXPECT_NE(::mkdtemp(name), nullptr);
    path = name;
    link = path + "/radio";
  }
  // rmdir takes only an empty directory, so a test that adds another file has to unlink it before
  // this runs.
  ~Folder() {
    ::unlink(link.c_str());
    ::rmdir(path.c_str());
  }
  std::string path;
  std::string link;
};

std::unique_ptr<PtyPort> new_port() {
  std::string error;
  auto port = PtyPort::create(error);
  EXPECT_NE(port, nullptr) << error;
  return port;
}

std::string target_of(const std::string& link) {
  char target[256] = {};
  // readlink adds no terminator and fails on a path that is missing or not a link; both failures
  // read as "(no link)".
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "(no link)";
}

TEST(PtyPort, ReplacesALinkThatLeadsNowhereOrToAPlainFile) {
  Folder folder;
  const std::string file = folder.path + "/file";
  std::ofstream(file) << "not a port\n";
  for (const std::string& old_target : {std::string("/dev/pts/no-such-port"), file}) {
    SCOPED_TRACE(old_target);
    ASSERT_EQ(::symlink(old_target.c_str(), folder.link.c_str()), 0);
    const auto port = new_port();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->make_link(folder.link), "");
    EXPECT_EQ(target_of(folder.link), port->path());
    // This also frees the path for the next round's symlink call, which fails if the name exists.
    port->remove_link();
    EXPECT_EQ(target_of(folder.link), "(no link)");
  }
  ::unlink(file.c_str());
}

TEST(PtyPort, RefusesALinkThatLeadsToADeviceInUse) {
  Folder folder;
  const auto first = new_port();
  ASSERT_NE(first, nullptr);
  const struct {
    std::string target;
    std::string problem;
  } cases[] = {
      {first->path(), folder.link + " already leads to " + first->path() +
                          ", a pseudo-terminal in use (another radio's port?); not replaced"},
      {"/dev/null", folder.link + " already leads to /dev/null, a character device; not replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ASSERT_EQ(::symlink(c.target.c_str(), folder.link.c_str()), 0);
    const auto second = new_port();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->make_link(folder.link), c.problem);
    // After a refusal the link belongs to someone else, so remove_link has to leave it.
    second->remove_link();
    EXPECT_EQ(target_of(folder.link), c.target) << "left as it was";
    ::unlink(folder.link.c_str());
  }
}

TEST(PtyPort, RefusesToReplaceWhatIsNotALink) {
  Folder folder;
  std::ofstream(folder.link) << "someone's file\n";
  const auto port = new_port();
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->make_link(folder.link), folder.link + " exists and is not a symbolic link");
  struct stat st {};
  // lstat does not follow links, so a link put in the file's place would fail the check below.
  EXPECT_EQ(::lstat(folder.link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(PtyPort, RemovesItsLinkOnlyWhileItIsItsOwn) {
  Folder folder;
  {
    // The inner block ends the port's life before the path is checked.
    const auto port = new_port();
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->make_link(folder.link), "");
    // Someone else's link in its place by the time it ends.
    ASSERT_EQ(::unlink(folder.link.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", folder.link.c_str()), 0);
  }
  EXPECT_EQ(target_of(folder.link), "/dev/null");
  ::unlink(folder.link.c_str());
  {
    const auto port = new_port();
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->make_link(folder.link), "");
  }
  EXPECT_EQ(target_of(folder.link), "(no link)") << "its own link goes with it";
}

}  // namespace
}  // namespace zorvik::radio
