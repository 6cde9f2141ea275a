#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace inspect {

// One entry of a 7z archive as 7-Zip's technical listing (`l -slt`) shows it.
struct ArchiveEntry {
  std::string path;  // as listed: with backslashes where the archiver is a Windows program
  std::string name;  // the path with every backslash as a slash, for comparisons
  bool folder = false;
  bool link = false;  // a symbolic link or other reparse point
  std::uint64_t size = 0;
};

// The entries of a technical listing: every block after the line of dashes that ends the
// archive's own properties.
std::vector<ArchiveEntry> ParseListing(const std::string& text);

// Why unpacking the entry into a folder could put something outside that folder (an
// absolute path, a drive or stream name, a ".." step, a link), or empty when it could not.
std::string UnsafeEntryReason(const ArchiveEntry& entry);

// Whether the entry is the package folder "cust" itself or lies under it.
bool InPackageFolder(const ArchiveEntry& entry);

}  // namespace inspect
