#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace package {

// One entry of a 7z archive.
struct ArchiveEntry {
  std::string path;  // as listed: with backslashes where the archiver is a Windows program
  std::string name;  // the path with every backslash as a slash, for comparisons
  bool folder = false;
  bool link = false;  // a symbolic link or other reparse point
  bool encrypted = false;
  std::uint64_t size = 0;
};

// An entry that 7-Zip's test of the archive found it cannot unpack whole.
struct EntryFault {
  std::string name;    // the entry's name, as ArchiveEntry::name
  std::string reason;  // 7-Zip's words: "CRC Failed", "Data Error", ...
};

// Why unpacking the entry into a folder could put something outside that folder (an
// absolute path, a drive or stream name, a ".." step, a link), or empty when it could not.
std::string UnsafeEntryReason(const ArchiveEntry& entry);

// Whether the entry is the package folder "cust" itself or lies under it.
bool InPackageFolder(const ArchiveEntry& entry);

}  // namespace package
