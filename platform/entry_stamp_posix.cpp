#include "platform/entry_stamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace platform {

bool StampEntry(const std::string& path, std::int64_t unixSeconds, bool isFolder) {
  const mode_t mode = isFolder ? 0755 : 0644;
  if (::chmod(path.c_str(), mode) != 0) return false;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(unixSeconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace platform
