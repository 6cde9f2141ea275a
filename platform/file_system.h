#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The system's search for an entry named exactly `path` (FindFirstFile on Windows, lstat on
// POSIX); a folder or a link counts as existing. "?" and "*" are never wildcards: on Windows,
// whose names cannot hold them, a path with them names nothing.
bool PathExists(const std::string& path);

struct FileStatus {
  std::uint64_t size = 0;
  bool isFolder = false;
  // A file with bytes on a disk: not a folder, a device or a pipe.
  bool isRegularFile = false;
};
// File status with a 64-bit size. False when the status cannot be read.
bool StatPath(const std::string& path, FileStatus& out);

bool MakeFolder(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);
bool RemoveFile(const std::string& path);
// Whether a copy is written out to the disk before it takes its name. Flushed finds a full
// disk that some file systems report only then; Scratch is for a copy that is read once and
// thrown away (a package being staged), where the image made from it is what gets flushed.
enum class CopyDurability { Flushed, Scratch };
// Copies a file, replacing an existing target. The copy is written under a temporary name
// (CopyTempNameChars long) in the target's folder and takes the target's name only when it
// is complete, so a failed copy (a full disk) leaves the old target, or none, and nothing
// half-written. Copying a file onto itself, under any spelling or through a link, fails and
// leaves it untouched.
bool CopyFileOver(const std::string& from, const std::string& to,
                  CopyDurability durability = CopyDurability::Flushed);
// Length of the temporary name a copy uses in the target's folder: "~", six letters, ".tmp".
constexpr std::size_t kCopyTempNameChars = 11;

enum class EntryKind { File, Folder, Link };
struct FolderEntry {
  std::string name;
  // Link: a symbolic link, junction or other reparse point, whatever it points to.
  EntryKind kind = EntryKind::File;
};
// The entries of `folder` in the order the system yields them, without "." and "..".
// False when the folder cannot be listed.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& out);
// True when `path` itself is a link (symbolic link, junction or other reparse point).
bool IsLink(const std::string& path);
// Removes a link itself, never what it points to.
bool RemoveLink(const std::string& path);

}  // namespace platform
