#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/move_path.h"

namespace platform {

bool MovePath(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: look first, then rename.
  struct stat status {};
  if (lstat(to.c_str(), &status) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform
