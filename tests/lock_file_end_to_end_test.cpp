// End-to-end: the lock file a run takes beside the device's own lock. Any
// user can put something at its name first (the lock directory is open to
// all): whatever it is, a run neither hangs on it, nor follows it to another
// file, nor changes it; it says what is there and ends at once. And every
// run meets the same lock file, whatever its environment says.
//
// Each run has a mount namespace of its own with a fresh lock directory, so
// nothing planted here reaches another test's runs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"
#include "running_child.h"
#include "test_files.h"

namespace zorvik::test_support {
namespace {

const std::string& lead = echo_lead;

bool can_make_mount_namespaces() { return getuid() == 0 && access("/usr/bin/unshare", X_OK) == 0; }

// The lock file's name for the terminal at `path`.
std::string lock_name(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "unknown";
  return "zorvik-dev-" + std::to_string(major(st.st_rdev)) + "-" +
         std::to_string(minor(st.st_rdev)) + ".lock";
}

// Arguments for /usr/bin/unshare that run `program` with `args` in a mount
// namespace of its own, a fresh tmpfs on /run/lock (read-only when
// `writable` is false), after the shell commands `plant` have run there.
// Afterwards the mode of /run/lock/victim, if there is one, is written to
// the file `mode_file`. A failed mount ends it with status 77, a failed
// planting with 78, before the program starts.
std::vector<std::string> in_own_lock_directory(bool writable, const std::string& plant,
                                               const std::string& mode_file,
                                               const std::string& program,
                                               const std::vector<std::string>& args) {
  const std::string script = std::string("mount -t tmpfs -o ") + (writable ? "rw" : "ro") +
                             " tmpfs /run/lock || exit 77\n"
                             "cd /run/lock || exit 77\n" +
                             "(" + plant + ") || exit 78\n" +
                             "\"$@\"\n"
                             "status=$?\n"
                             "[ -e victim ] && stat -L -c %a victim > \"" +
                             mode_file +
                             "\"\n"
                             "exit $status\n";
  std::vector<std::string> words = {"--mount", "--propagation", "private", "/bin/sh",
                                    "-c",      script,          "sh",      program};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// zorvik with `args` on `radio`, in a lock directory of its own in which the
// shell commands `plant` have run first, with $L naming the run's lock file
// there. `victim_mode` gets the mode of /run/lock/victim after the run, ""
// when there is none.
ChildResult run_with_planted(const PseudoTerminal& radio, const std::string& plant,
                             const std::vector<std::string>& args, std::string& victim_mode) {
  const ScratchDirectory scratch;
  const std::string mode_file = scratch.path() + "/mode";
  ChildOptions options;
  options.args = in_own_lock_directory(true, "L=" + lock_name(radio.path()) + "; " + plant,
                                       mode_file, zorvik_binary(), args);
  options.environment = {{"ZORVIK_COM1", radio.path()}};
  // Far less than a run waits for a busy port (10 s): a FIFO would hold
  // the open for ever.
  options.timeout_ms = 8000;
  const ChildResult r = run_child("/usr/bin/unshare", options);
  EXPECT_NE(r.exit_status, 77) << "no lock directory of its own: " << r.err;
  EXPECT_NE(r.exit_status, 78) << "not planted: " << r.err;
  EXPECT_FALSE(r.timed_out);
  victim_mode = file_contents(mode_file);
  if (!victim_mode.empty() && victim_mode.back() == '\n') victim_mode.pop_back();
  return r;
}

TEST(LockFile, AnythingButARegularFileOfOursIsNamedAndTheRunEndsAtOnce) {
  if (!can_make_mount_namespaces()) GTEST_SKIP() << "needs root and unshare";
  struct Case {
    const char* what;
    std::string plant;        // shell commands in the lock directory; $L is the lock file
    std::string said;         // after "the lock file <path> "
    const char* victim_mode;  // the mode /run/lock/victim keeps, "" when none
  };
  const std::vector<Case> cases = {
      {"a FIFO", "mkfifo \"$L\"", "is not a regular file: remove it", ""},
      {"a directory", "mkdir \"$L\"", "is a directory, not a regular file: remove it", ""},
      {"a symbolic link", "touch victim && chmod 600 victim && ln -s victim \"$L\"",
       "is a symbolic link, not a regular file: remove it", "600"},
      {"a dangling symbolic link", "ln -s victim \"$L\"",
       "is a symbolic link, not a regular file: remove it", ""},
      {"a hard link", "touch victim && chmod 600 victim && ln victim \"$L\"",
       "has 2 names (a hard link), not one: remove it", "600"},
      {"another user's file, not open to all",
       "touch \"$L\" && chown 65534:65534 \"$L\" && chmod 644 \"$L\"",
       "belongs to user 65534, not to you or root: remove it", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal radio;
    std::string victim_mode;
    const ChildResult r = run_with_planted(radio, c.plant, {"1", "5", "14111.510"}, victim_mode);
    EXPECT_EQ(r.exit_status, 1) << how_it_ended(r) << "\n" << r.err;
    EXPECT_EQ(r.err, "zorvik: COM1 (" + radio.path() + "): the lock file /run/lock/" +
                         lock_name(radio.path()) + " " + c.said + "\n");
    EXPECT_EQ(r.out, lead + all_failed(";FA00014111510;"));
    EXPECT_EQ(radio.received(), "");
    EXPECT_EQ(victim_mode, c.victim_mode) << "the file behind the link was changed";
  }
}

// A lock file that is there already is used as it is: never made open to
// all by a run that did not make it, and another user's run may have made it.
TEST(LockFile, ALockFileThatIsThereIsUsedAsItIs) {
  if (!can_make_mount_namespaces()) GTEST_SKIP() << "needs root and unshare";
  struct Case {
    const char* what;
    std::string plant;
    const char* mode;
  };
  const std::vector<Case> cases = {
      {"closed to others", "touch \"$L\" && chmod 600 \"$L\" && ln -s \"$L\" victim", "600"},
      {"read-only for others", "touch \"$L\" && chmod 644 \"$L\" && ln -s \"$L\" victim", "644"},
      {"made by another user's run",
       "touch \"$L\" && chown 65534:65534 \"$L\" && chmod 666 \"$L\" && ln -s \"$L\" victim",
       "666"},
      {"none yet: made open to all", "ln -s \"$L\" victim", "666"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PseudoTerminal radio;
    std::string mode;
    const ChildResult r = run_with_planted(radio, "umask 077; " + c.plant, {"1", "2"}, mode);
    EXPECT_EQ(r.exit_status, 0) << how_it_ended(r) << "\n" << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(radio.received(), ";RX;");
    EXPECT_EQ(mode, c.mode);
  }
}

// The system's lock directory cannot be written: runs lock in /tmp, never
// in a folder of their environment's choosing. Run A holds the radio's
// terminal by its own name while its command is confirmed (a radio that
// never answers keeps it asking for over a second); run B names it /dev/tty
// and has another TMPDIR. Being root, B is not kept out by the terminal's
// exclusive mode: only the shared lock file makes it wait for A.
TEST(LockFile, RunsWithDifferentTemporaryFoldersStillMeetWhenTheLockDirectoryIsReadOnly) {
  if (!can_make_mount_namespaces()) GTEST_SKIP() << "needs root and unshare";
  PseudoTerminal radio;
  const ScratchDirectory scratch;
  const std::string a_tmp = scratch.path() + "/a";
  const std::string b_tmp = scratch.path() + "/b";
  ASSERT_EQ(mkdir(a_tmp.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(b_tmp.c_str(), 0700), 0);
  const std::string plant = "! touch probe 2>/dev/null";  // it is read-only

  ChildOptions first;
  first.args =
      in_own_lock_directory(false, plant, scratch.path() + "/mode-a", zorvik_binary(), {"1", "2"});
  first.environment = {{"ZORVIK_COM1", radio.path()}, {"ZORVIK_CONFIRM", "1"}, {"TMPDIR", a_tmp}};
  RunningChild a("/usr/bin/unshare", first);
  ASSERT_TRUE(a.wait_for(lead + ";RX;", 10000));

  ChildOptions second;
  second.args = in_own_lock_directory(false, plant, scratch.path() + "/mode-b", zorvik_binary(),
                                      {"1", "5", "14111.510"});
  second.environment = {{"ZORVIK_COM1", "/dev/tty"}, {"TMPDIR", b_tmp}};
  second.controlling_terminal = radio.path();
  RunningChild b("/usr/bin/unshare", second);
  EXPECT_FALSE(b.wait_for(lead, 300)) << "the second run did not wait for the first";

  const ChildResult first_result = a.finish();
  const ChildResult second_result = b.finish();
  EXPECT_EQ(first_result.exit_status, 3) << first_result.err;
  EXPECT_EQ(second_result.exit_status, 0) << second_result.err;
  // A's text and its queries, then B's text, after all of them.
  const std::string received = radio.received();
  EXPECT_EQ(received.rfind("ID;ID;;RX;", 0), 0u) << received;
  EXPECT_EQ(received.find(";FA00014111510;"), received.size() - 15) << received;
  // Nothing was made in either temporary folder.
  EXPECT_EQ(rmdir(a_tmp.c_str()), 0);
  EXPECT_EQ(rmdir(b_tmp.c_str()), 0);
}

}  // namespace
}  // namespace zorvik::test_support
