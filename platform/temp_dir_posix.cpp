#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "platform/unique_name.h"

namespace platform {
namespace {

std::string SharedTempRoot() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string root = (fromEnvironment != nullptr && fromEnvironment[0] == '/') ? fromEnvironment : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The folder must be a real folder (not a link), owned by us and closed to everyone else;
// anything else may be another user's trap and is never used.
bool IsPrivateFolder(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

bool UsableParent(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(folder);
}

// mkdtemp picks the suffix, creates the folder exclusively and with mode 0700.
bool MakeFresh(const std::string& prefix, std::string& made) {
  std::string pattern = prefix + std::string(kUniqueSuffixChars, 'X');
  if (mkdtemp(pattern.data()) == nullptr) return false;
  made = pattern;
  return true;
}

}  // namespace

bool TempDirectory(std::string& out) {
  out = SharedTempRoot() + "/tarnwick-" + std::to_string(geteuid()) + "/";
  return true;
}

bool MakeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& made) {
  std::string folder = parent;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (UsableParent(folder) && MakeFresh(folder + "/" + prefix, made)) return true;
  return MakeFresh(folder + "-" + prefix, made);
}

bool MakeUniqueFolderIn(const std::string& folder, const std::string& prefix, std::string& made) {
  return MakeFresh(folder + prefix, made);
}

}  // namespace platform
