#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/temp_dir.h"

namespace platform {
namespace {

std::string SharedTempRoot() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string root = (fromEnvironment != nullptr && fromEnvironment[0] == '/') ? fromEnvironment : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The folder must be a real folder (not a link), owned by us and closed to everyone else;
// anything else may be another user's trap and is refused.
bool IsPrivateFolder(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

}  // namespace

bool TempDirectory(std::string& out) {
  const std::string folder = SharedTempRoot() + "/tarnwick-" + std::to_string(geteuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  if (!IsPrivateFolder(folder)) return false;
  out = folder + "/";
  return true;
}

}  // namespace platform
