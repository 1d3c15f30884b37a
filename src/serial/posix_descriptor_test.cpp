/*
 * Checks on real descriptors that an owner closes, hands over or lets go of its number, and that
 * one on a standard stream's number is moved up.
 */
#include "serial/posix_descriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zorvik::serial {
namespace {

// F_GETFD changes nothing on an open descriptor and fails on a closed one.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(Descriptor, ClosesWhenItGoesAndKeepsErrno) {
  int fd = -1;
  {
    Descriptor owned(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(owned);
    fd = owned.get();
    // Set before the scope ends, so the destructor's close runs between this and the check.
    errno = ENOSPC;
  }
  EXPECT_EQ(errno, ENOSPC) << "a failure's reason survives the cleanup";
  EXPECT_FALSE(is_open(fd));

  Descriptor moved_from(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  fd = moved_from.get();
  Descriptor moved_to = std::move(moved_from);
  EXPECT_FALSE(moved_from);  // NOLINT: checking the moved-from state
  EXPECT_EQ(moved_to.get(), fd);
  moved_to.reset();
  EXPECT_FALSE(is_open(fd));

  Descriptor released(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  fd = released.release();
  EXPECT_FALSE(released);
  // Letting go does not close, so the test has to.
  EXPECT_TRUE(is_open(fd));
  ::close(fd);
}

TEST(Descriptor, IsMovedAboveTheStandardStreams) {
  // With standard input closed, the next descriptor opened is 0.
  const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(saved, 0);
  ::close(STDIN_FILENO);
  Descriptor low(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(low.get(), STDIN_FILENO);
  const Descriptor high = above_standard_streams(std::move(low));
  // Read before dup2 puts standard input back, after which 0 would be open whatever the move did.
  const bool stdin_closed = !is_open(STDIN_FILENO);
  ::dup2(saved, STDIN_FILENO);
  ::close(saved);
  ASSERT_TRUE(high);
  EXPECT_GT(high.get(), STDERR_FILENO);
  EXPECT_TRUE(stdin_closed) << "the closed stream stays closed";

  // An empty owner comes back as it is, with nothing to duplicate.
  Descriptor none;
  EXPECT_FALSE(above_standard_streams(std::move(none)));
}

}  // namespace
}  // namespace zorvik::serial
