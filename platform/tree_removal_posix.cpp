#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/tree_removal.h"

// Every folder is reached through the descriptor of its parent and opened without following
// a link, and every entry is removed relative to its folder's descriptor. So a link is never
// descended, even one swapped in after its folder was listed, and depth is not limited by
// the length of a full path.
namespace platform {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// True when the path names nothing: the entry, or a folder on its way, does not exist.
bool Gone(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The entries of the open folder without "." and "..", through a descriptor of its own, so
// the folder's descriptor stays open for the removals.
bool ListNames(int folder, std::vector<std::string>& names) {
  const int listing = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return false;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const bool complete = errno == 0;
  closedir(dir);
  return complete;
}

bool RemoveEntry(int parent, const std::string& name);

// Depth first, in the order the system lists the entries; stops at the first that stays.
void EmptyFolder(int folder) {
  std::vector<std::string> names;
  if (!ListNames(folder, names)) return;
  for (const std::string& name : names) {
    if (!RemoveEntry(folder, name)) return;
  }
}

bool Unlinked(int parent, const std::string& name, int flags) {
  return unlinkat(parent, name.c_str(), flags) == 0 || errno == ENOENT;
}

// Removes `name` from the open folder `parent`, taking it for what it is now, not for what a
// listing said it was: a folder is emptied through its own descriptor, anything else (a link
// included) is unlinked itself.
bool RemoveEntry(int parent, const std::string& name) {
  const int folder = openat(parent, name.c_str(), kFolderFlags);
  if (folder >= 0) {
    EmptyFolder(folder);
    close(folder);
    return Unlinked(parent, name, AT_REMOVEDIR);
  }
  if (errno == ENOENT) return true;
  if (errno == ENOTDIR || errno == ELOOP) return Unlinked(parent, name, 0);
  // A folder that cannot be opened (no permission, no descriptor left) goes only if empty.
  return Unlinked(parent, name, AT_REMOVEDIR);
}

}  // namespace

bool RemoveFolderTree(const std::string& folder) {
  const std::size_t slash = folder.find_last_of('/');
  const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const std::string parentPath =
      slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  // "x/." or "x/.." names a folder through another entry, perhaps through a link.
  if (name.empty() || name == "." || name == "..") return Gone(folder);
  const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return Gone(folder);
  struct stat status {};
  bool gone = false;
  if (fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    gone = errno == ENOENT;
  } else if (S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)) {
    gone = RemoveEntry(parent, name);
  }
  // Anything else given as the folder (a file) is not a tree and stays.
  close(parent);
  return gone;
}

}  // namespace platform
