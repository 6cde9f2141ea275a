#pragma once

#include <string>
#include <vector>

#include "package/archive_entry.h"

namespace package {

struct ArchiveListing {
  enum class Status {
    Listed,        // `entries` holds the archive's entries
    NotAnArchive,  // the archiver ran and could not read it as a 7z archive
    Encrypted,     // a 7z archive whose listing itself is encrypted
    ToolFailed,    // the archiver could not be run: nothing is known about the archive
  };
  Status status = Status::ToolFailed;
  std::vector<ArchiveEntry> entries;
  std::string error;  // why, when not listed
};

// What decoding every entry of an archive and checking it against the CRC and size the
// archive records found.
struct ArchiveTest {
  enum class Status {
    Passed,
    Failed,     // some entry, or the archive itself, cannot be unpacked whole
    TimedOut,   // the archiver did not finish in time
    ToolFailed, // the archiver could not be run: nothing is known about the archive
  };
  Status status = Status::ToolFailed;
  std::vector<EntryFault> faults;  // Failed: the entries found at fault, where named
  std::string error;               // why, when not Passed, in the archiver's words
};

// Reads 7z archives. The inspector reaches the archiver only through this, so the archive's
// reading can be replaced where no archiver may run.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  virtual ArchiveListing List(const std::string& archive) = 0;
  // The bytes of one listed entry (its `path` as listed). False, with the reason in `error`,
  // when it cannot be read.
  virtual bool ReadEntry(const std::string& archive, const std::string& entryPath,
                         std::string& bytes, std::string& error) = 0;
  // The bytes of the listed entries `wanted` (distinct paths), one string each in the same
  // order; `listing` is the archive's whole listing, in the archive's order. False, with the
  // reason in `error`, when they cannot be read. Unless replaced, one ReadEntry per entry.
  virtual bool ReadEntries(const std::string& archive, const std::vector<ArchiveEntry>& listing,
                           const std::vector<ArchiveEntry>& wanted, std::vector<std::string>& bytes,
                           std::string& error);
  // Decodes every entry of the archive, whose whole listing is `listing`, without keeping it.
  virtual ArchiveTest Test(const std::string& archive, const std::vector<ArchiveEntry>& listing) = 0;
  // Unpacks the whole archive into the existing folder `folder`.
  virtual bool Unpack(const std::string& archive, const std::string& folder,
                      std::string& error) = 0;
};

}  // namespace package
