#include <windows.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform {
namespace {

EntryKind KindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
  return EntryKind::File;
}

}  // namespace

bool PathExists(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool StatPath(const std::string& path, FileStatus& out) {
  struct _stat64 status {};
  if (_stat64(path.c_str(), &status) != 0) return false;
  out.size = static_cast<std::uint64_t>(status.st_size);
  out.isFolder = (status.st_mode & _S_IFDIR) != 0;
  return true;
}

bool MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != FALSE; }
bool RemoveFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != FALSE; }
bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

bool IsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool RemoveLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // A folder link or junction is removed as a folder; that never touches its target.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return RemoveDirectoryA(path.c_str()) != FALSE;
  return DeleteFileA(path.c_str()) != FALSE;
}

bool CopyFileOver(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  out.clear();
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    out.push_back(FolderEntry{name, KindOf(found.dwFileAttributes)});
  } while (FindNextFileA(search, &found) != FALSE);
  FindClose(search);
  return true;
}

}  // namespace platform
