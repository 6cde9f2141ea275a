#pragma once

#include <string>
#include <vector>

#include "inspect/archive_listing.h"

namespace inspect {

struct ArchiveListing {
  enum class Status {
    Listed,        // `entries` holds the archive's entries
    NotAnArchive,  // the archiver ran and could not read it as a 7z archive
    ToolFailed,    // the archiver could not be run: nothing is known about the archive
  };
  Status status = Status::ToolFailed;
  std::vector<ArchiveEntry> entries;
  std::string error;  // why, when not listed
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
  // Unpacks the whole archive into the existing folder `folder`.
  virtual bool Unpack(const std::string& archive, const std::string& folder,
                      std::string& error) = 0;
};

}  // namespace inspect
