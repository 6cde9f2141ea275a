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
  bool encrypted = false;
  std::uint64_t size = 0;
};

// An entry that 7-Zip's test of the archive found it cannot unpack whole.
struct EntryFault {
  std::string name;    // the entry's name, as ArchiveEntry::name
  std::string reason;  // 7-Zip's words: "CRC Failed", "Data Error", ...
};

// The entries of a technical listing: every block after the line of dashes that ends the
// archive's own properties.
std::vector<ArchiveEntry> ParseListing(const std::string& text);

// The entries that the error lines of 7-Zip's test (`t`) name, each line being "ERROR: ",
// 7-Zip's reason, " : " and the entry's path as listed. Lines naming no entry of `listing`
// are left out: the caller still has 7-Zip's exit status.
std::vector<EntryFault> ParseTestFaults(const std::string& text,
                                        const std::vector<ArchiveEntry>& listing);

// Why unpacking the entry into a folder could put something outside that folder (an
// absolute path, a drive or stream name, a ".." step, a link), or empty when it could not.
std::string UnsafeEntryReason(const ArchiveEntry& entry);

// Whether the entry is the package folder "cust" itself or lies under it.
bool InPackageFolder(const ArchiveEntry& entry);

}  // namespace inspect
