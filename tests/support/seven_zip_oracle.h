#pragma once

#include <string>
#include <vector>

#include "package/archive_reader.h"
#include "platform/process.h"

namespace testing_support {

using package::ArchiveEntry;
using package::ArchiveListing;
using package::ArchiveTest;
using package::EntryFault;

// The entries of 7-Zip's technical listing (`l -slt`): every block after the line of dashes
// that ends the archive's own properties.
std::vector<ArchiveEntry> ParseListing(const std::string& text);

// The entries that the error lines of 7-Zip's test (`t`) name, each line being "ERROR: ",
// 7-Zip's reason, " : " and the entry's path as listed. Lines naming no entry of `listing`
// are left out: the caller still has 7-Zip's exit status.
std::vector<EntryFault> ParseTestFaults(const std::string& text,
                                        const std::vector<ArchiveEntry>& listing);

// 7-Zip's own reading of archives, which the in-process reader is held to: the command-line
// program `archiver` (see package::LocateArchiver), keeping what it prints in files inside
// `scratchFolder`, an existing private folder.
class SevenZipReader : public package::ArchiveReader {
 public:
  SevenZipReader(std::string archiver, std::string scratchFolder);

  ArchiveListing List(const std::string& archive) override;
  bool ReadEntry(const std::string& archive, const std::string& entryPath, std::string& bytes,
                 std::string& error) override;
  bool ReadEntries(const std::string& archive, const std::vector<ArchiveEntry>& listing,
                   const std::vector<ArchiveEntry>& wanted, std::vector<std::string>& bytes,
                   std::string& error) override;
  ArchiveTest Test(const std::string& archive, const std::vector<ArchiveEntry>& listing) override;
  bool Unpack(const std::string& archive, const std::string& folder, std::string& error) override;

 private:
  // Runs the archiver with `switches`, then the end-of-options marker and `files` (which may
  // begin with "-"); Finished when it ran to its end, with its exit code.
  platform::RunOutcome Run(const std::vector<std::string>& switches,
                           const std::vector<std::string>& files, int& exitCode,
                           std::string& error);
  std::string ErrorText() const;

  std::string archiver_;
  std::string outputPath_;
  std::string errorPath_;
};

}  // namespace testing_support
