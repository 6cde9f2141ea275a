#include "platform/entry_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>

namespace platform {

bool StampEntry(const std::string& path, std::int64_t unixSeconds, bool isFolder) {
  const mode_t mode = isFolder ? 0755 : 0644;
  if (::chmod(path.c_str(), mode) != 0) return false;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A file system keeps times only within its own range and quietly clamps the others
  // (ext4: to 2446): the entry must hold the moment asked for, or two moments would give one
  // archive.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  if (status.st_mtim.tv_sec != times[1].tv_sec) {
    errno = ERANGE;
    return false;
  }
  return true;
}

}  // namespace platform
