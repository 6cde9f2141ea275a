#include <windows.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/same_file.h"
#include "platform/unique_name.h"

namespace platform {
namespace {

EntryKind KindOf(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::Link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Folder;
  return EntryKind::File;
}

// The folder part of `path` up to and including its last separator (or the drive's colon),
// whole characters only: the second byte of a double-byte character is no backslash.
std::string FolderOf(const std::string& path) {
  std::size_t end = 0;
  for (std::size_t at = 0; at < path.size(); ++at) {
    const char byte = path[at];
    if (IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE && at + 1 < path.size()) {
      ++at;
    } else if (byte == '\\' || byte == '/' || byte == ':') {
      end = at + 1;
    }
  }
  return path.substr(0, end);
}

}  // namespace

bool PathExists(const std::string& path) {
  // The search takes "?" and "*" as wildcards, which would let a neighbour stand in for the
  // name asked about; no Windows file name holds them, so such a path names nothing. Only
  // the "\\?\" prefix uses one, as a prefix. Neither byte occurs inside a double-byte
  // character of the system code pages.
  const std::size_t prefix = path.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
  if (path.find_first_of("?*", prefix) != std::string::npos) return false;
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
  out.isRegularFile = (status.st_mode & _S_IFMT) == _S_IFREG;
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

// CopyFile reports a full disk as it writes, so a scratch copy and a flushed one are alike here.
bool CopyFileOver(const std::string& from, const std::string& to, CopyDurability) {
  if (SameFile(from, to)) return false;
  const std::string folder = FolderOf(to);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = folder + "~" + UniqueSuffix() + ".tmp";
    // Fail-if-exists: a name someone else holds is never written over, only skipped.
    if (CopyFileA(from.c_str(), temporary.c_str(), TRUE) == FALSE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      DeleteFileA(temporary.c_str());
      return false;
    }
    if (MoveFileExA(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE) return true;
    DeleteFileA(temporary.c_str());
    return false;
  }
  return false;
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
