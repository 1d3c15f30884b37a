#include "serial/posix_dry_run_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>

#include <string_view>

namespace zorvik::serial {

namespace {

bool is_under_dev(std::string_view path) { return path == "/dev" || path.rfind("/dev/", 0) == 0; }

// Whether the file would be made in /dev or below, by its name or by where
// its folder really is (a link to /dev, a relative name run from there).
// When the folder cannot be found the file could not be made anyway.
bool would_land_under_dev(const std::string& path) {
  if (is_under_dev(path)) return true;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return false;
  return is_under_dev(resolved);
}

}  // namespace

int create_dry_run_file(const std::string& path, int flags) {
  if (would_land_under_dev(path)) {
    errno = EEXIST;
    return -1;
  }
  // O_EXCL never follows a link, dangling or not, and fails on any name
  // already taken; O_NOFOLLOW says the same for the last part of the name.
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace zorvik::serial
