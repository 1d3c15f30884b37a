#include "serial/posix_dry_run_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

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

// Whether `typed` is `meant` with one slip: a character left out, one
// added, one changed, or two neighbours swapped.
bool one_slip_apart(std::string_view typed, std::string_view meant) {
  if (typed == meant) return false;
  const std::size_t a = typed.size();
  const std::size_t b = meant.size();
  if (a + 1 < b || b + 1 < a) return false;
  std::size_t head = 0;
  while (head < a && head < b && typed[head] == meant[head]) ++head;
  std::size_t tail = 0;
  while (tail < a - head && tail < b - head && typed[a - 1 - tail] == meant[b - 1 - tail]) ++tail;
  // What differs between the common head and tail.
  const std::size_t typed_rest = a - head - tail;
  const std::size_t meant_rest = b - head - tail;
  if (typed_rest + meant_rest <= 1) return true;        // one left out or added
  if (typed_rest == 1 && meant_rest == 1) return true;  // one changed
  return typed_rest == 2 && meant_rest == 2 && typed[head] == meant[head + 1] &&
         typed[head + 1] == meant[head];
}

bool is_there(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string missing_path_hint(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos && !path.empty() && is_there("/dev/" + path)) {
    return "; did you mean /dev/" + path + "?";
  }
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string folder = slash == std::string::npos ? "." : prefix;
  if (name.empty()) return "";
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return "";
  // The first such name in order, so that the hint is the same every run.
  std::string nearest;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view there = entry->d_name;
    if (there == "." || there == ".." || !one_slip_apart(name, there)) continue;
    if (nearest.empty() || there < nearest) nearest = there;
  }
  ::closedir(listing);
  return nearest.empty() ? "" : "; did you mean " + prefix + nearest + "?";
}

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
