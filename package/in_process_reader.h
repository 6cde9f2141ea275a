#pragma once

#include <string>

#include "package/archive_reader.h"
#include "package/archive_reading.h"

namespace package {

// Reads archives in-process with SevenZipArchive: no program is started, and an
// archive that uses PPMd, an unknown coder or more than the limits allow is refused with the
// reason (NotAnArchive for the listing, an error for the reading).
class InProcessReader : public ArchiveReader {
 public:
  explicit InProcessReader(ArchiveLimits limits = ArchiveLimits());

  ArchiveListing List(const std::string& archive) override;
  bool ReadEntry(const std::string& archive, const std::string& entryPath, std::string& bytes,
                 std::string& error) override;
  bool ReadEntries(const std::string& archive, const std::vector<ArchiveEntry>& listing,
                   const std::vector<ArchiveEntry>& wanted, std::vector<std::string>& bytes,
                   std::string& error) override;
  bool Unpack(const std::string& archive, const std::string& folder, std::string& error) override;
  // Decodes every entry as TestEntries does; the first entry found at fault is named.
  ArchiveTest Test(const std::string& archive, const std::vector<ArchiveEntry>& listing) override;

  // Decodes every entry and checks each one's CRC-32 against the archive's record. False
  // when one cannot be read or does not match: `entry` then names it (empty when the archive
  // itself could not be opened) and `error` says why.
  bool TestEntries(const std::string& archive, std::string& entry, std::string& error);

 private:
  ArchiveLimits limits_;
};

// The entries of an opened archive as the inspector sees them.
std::vector<ArchiveEntry> EntriesOf(const SevenZipArchive& archive);

}  // namespace package
