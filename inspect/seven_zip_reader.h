#pragma once

#include <string>

#include "inspect/archive_reader.h"
#include "platform/process.h"

namespace inspect {

// Reads archives with the 7-Zip command-line program `archiver` (see package::LocateArchiver),
// keeping what it prints in files inside `scratchFolder`, an existing private folder.
class SevenZipReader : public ArchiveReader {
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

}  // namespace inspect
