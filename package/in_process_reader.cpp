#include "package/in_process_reader.h"

#include <algorithm>

namespace package {
namespace {

// Opens `archive`; false with the reason in `error` when it cannot be read.
bool OpenArchive(SevenZipArchive& reading, const std::string& archive, std::string& error) {
  const ArchiveProblem problem = reading.Open(archive);
  if (!problem.Failed()) return true;
  error = problem.detail;
  return false;
}

}  // namespace

std::vector<ArchiveEntry> EntriesOf(const SevenZipArchive& archive) {
  std::vector<ArchiveEntry> entries;
  for (const ArchiveItem& item : archive.Items()) {
    ArchiveEntry entry;
    entry.path = item.name;
    entry.name = item.name;
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    entry.folder = item.folder;
    entry.link = item.link;
    entry.size = item.size;
    entry.encrypted = item.encrypted;
    entries.push_back(entry);
  }
  return entries;
}

InProcessReader::InProcessReader(ArchiveLimits limits) : limits_(limits) {}

ArchiveListing InProcessReader::List(const std::string& archive) {
  ArchiveListing listing;
  SevenZipArchive reading(limits_);
  const ArchiveProblem problem = reading.Open(archive);
  if (problem.Failed()) {
    // Only a file that cannot be read leaves nothing known; anything else is the archive's.
    listing.status = problem.fault == ArchiveFault::Unreadable  ? ArchiveListing::Status::ToolFailed
                     : problem.fault == ArchiveFault::Encrypted ? ArchiveListing::Status::Encrypted
                                                                 : ArchiveListing::Status::NotAnArchive;
    listing.error = problem.detail;
    return listing;
  }
  listing.status = ArchiveListing::Status::Listed;
  listing.entries = EntriesOf(reading);
  return listing;
}

bool InProcessReader::ReadEntry(const std::string& archive, const std::string& entryPath,
                                std::string& bytes, std::string& error) {
  const std::vector<ArchiveEntry> wanted = {ArchiveEntry{entryPath, entryPath, false, false, 0}};
  std::vector<std::string> all;
  if (!ReadEntries(archive, {}, wanted, all, error)) return false;
  bytes = all.front();
  return true;
}

// Every file entry stored under a wanted path is read, one after the other, as 7-Zip gives
// an entry that is stored twice.
bool InProcessReader::ReadEntries(const std::string& archive, const std::vector<ArchiveEntry>&,
                                  const std::vector<ArchiveEntry>& wanted,
                                  std::vector<std::string>& bytes, std::string& error) {
  bytes.assign(wanted.size(), std::string());
  if (wanted.empty()) return true;
  SevenZipArchive reading(limits_);
  if (!OpenArchive(reading, archive, error)) return false;
  std::vector<bool> found(wanted.size(), false);
  std::string piece;
  for (std::size_t index = 0; index < reading.Items().size(); ++index) {
    const ArchiveItem& item = reading.Items()[index];
    if (item.folder) continue;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (item.name != wanted[i].path) continue;
      const ArchiveProblem problem = reading.Read(index, piece);
      if (problem.Failed()) {
        error = problem.detail;
        return false;
      }
      bytes[i] += piece;
      found[i] = true;
    }
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (!found[i]) {
      error = "the archive holds no file " + wanted[i].path;
      return false;
    }
  }
  return true;
}

bool InProcessReader::Unpack(const std::string& archive, const std::string& folder,
                             std::string& error) {
  SevenZipArchive reading(limits_);
  if (!OpenArchive(reading, archive, error)) return false;
  const ArchiveProblem problem = reading.UnpackTo(folder);
  error = problem.detail;
  return !problem.Failed();
}

bool InProcessReader::TestEntries(const std::string& archive, std::string& entry,
                                  std::string& error) {
  entry.clear();
  SevenZipArchive reading(limits_);
  if (!OpenArchive(reading, archive, error)) return false;
  const ArchiveProblem problem = reading.CheckAll();
  if (!problem.Failed()) return true;
  if (problem.entry < reading.Items().size()) entry = reading.Items()[problem.entry].name;
  error = problem.detail;
  return false;
}

ArchiveTest InProcessReader::Test(const std::string& archive, const std::vector<ArchiveEntry>&) {
  ArchiveTest test;
  std::string entry;
  if (TestEntries(archive, entry, test.error)) {
    test.status = ArchiveTest::Status::Passed;
    test.error.clear();
    return test;
  }
  test.status = ArchiveTest::Status::Failed;
  if (entry.empty()) return test;
  // The reader names the entry in its reason; the finding names it once.
  std::string reason = test.error;
  if (reason.rfind(entry + ": ", 0) == 0) reason.erase(0, entry.size() + 2);
  test.faults.push_back({entry, reason});
  return test;
}

}  // namespace package
