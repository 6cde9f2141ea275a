#include "tests/support/seven_zip_oracle.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

#include "inspect/scratch_folder.h"
#include "platform/process.h"

namespace testing_support {
namespace {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The last lines 7-Zip wrote on standard error, joined: they say why it stopped.
std::string Summary(const std::string& text) {
  std::string summary;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) summary += (summary.empty() ? "" : "; ") + line;
    start = end + 1;
  }
  return summary.size() > 300 ? summary.substr(0, 300) + "..." : summary;
}

// A package is at most 160 KB packed, and what it claims unpacked is bounded before 7-Zip
// decodes anything, so any reading takes it seconds at most; this leaves room for a slow
// start under a busy machine without letting a crafted archive hold the tool for long.
constexpr unsigned kReadTimeoutMs = 2u * 60u * 1000u;
// The same bound in memory: a 7z archive may declare a dictionary of up to 4 GB, which 7-Zip
// would reserve; decoding the package itself needs a few megabytes besides the program.
constexpr unsigned long long kReadMemoryLimit = 1ull << 30;

}  // namespace

SevenZipReader::SevenZipReader(std::string archiver, std::string scratchFolder)
    : archiver_(std::move(archiver)),
      outputPath_(inspect::JoinPath(scratchFolder, "7z-output.txt")),
      errorPath_(inspect::JoinPath(scratchFolder, "7z-errors.txt")) {}

platform::RunOutcome SevenZipReader::Run(const std::vector<std::string>& switches,
                                         const std::vector<std::string>& files, int& exitCode,
                                         std::string& error) {
  platform::Command command;
  command.program = archiver_;
  command.memoryLimit = kReadMemoryLimit;
  // -p: an empty password, so that an encrypted archive is refused at once instead of 7-Zip
  // asking for one on an empty standard input.
  command.arguments = switches;
  command.arguments.push_back("-p");
  command.arguments.push_back("--");
  command.arguments.insert(command.arguments.end(), files.begin(), files.end());
  command.commandLine = "\"" + archiver_ + "\"";
  for (const std::string& argument : command.arguments) command.commandLine += " \"" + argument + "\"";
  if (archiver_.empty()) {
    error = "7-Zip was not found";
    return platform::RunOutcome::NotStarted;
  }
  const platform::RunOutcome outcome = platform::RunProgram(
      command, {outputPath_, errorPath_}, kReadTimeoutMs, &exitCode);
  switch (outcome) {
    case platform::RunOutcome::Finished:
      break;
    case platform::RunOutcome::TimedOut:
      error = "7-Zip did not finish in time";
      break;
    default:
      error = "7-Zip (" + archiver_ + ") could not be started";
      break;
  }
  return outcome;
}

std::string SevenZipReader::ErrorText() const { return Summary(ReadWholeFile(errorPath_)); }

ArchiveListing SevenZipReader::List(const std::string& archive) {
  ArchiveListing listing;
  int exitCode = 0;
  // -t7z: the section must be a 7z archive, whatever else 7-Zip could open it as.
  if (Run({"l", "-slt", "-t7z", "-sccUTF-8"}, {archive}, exitCode, listing.error) !=
      platform::RunOutcome::Finished) {
    return listing;
  }
  if (exitCode != 0) {
    listing.error = ErrorText();
    // Its words when the empty password does not open the listing.
    listing.status = listing.error.find("encrypted archive") != std::string::npos
                         ? ArchiveListing::Status::Encrypted
                         : ArchiveListing::Status::NotAnArchive;
    return listing;
  }
  listing.status = ArchiveListing::Status::Listed;
  listing.entries = ParseListing(ReadWholeFile(outputPath_));
  return listing;
}

bool SevenZipReader::ReadEntry(const std::string& archive, const std::string& entryPath,
                               std::string& bytes, std::string& error) {
  int exitCode = 0;
  if (Run({"e", "-so", "-t7z", "-r-"}, {archive, entryPath}, exitCode, error) !=
      platform::RunOutcome::Finished) {
    return false;
  }
  if (exitCode != 0) {
    error = ErrorText();
    return false;
  }
  bytes = ReadWholeFile(outputPath_);
  return true;
}

// 7-Zip writes every entry the names match, in the archive's order, one after the other,
// so the listing's sizes cut its output apart. An entry listed twice under a wanted path is
// read twice over, as when it is read alone.
bool SevenZipReader::ReadEntries(const std::string& archive,
                                 const std::vector<ArchiveEntry>& listing,
                                 const std::vector<ArchiveEntry>& wanted,
                                 std::vector<std::string>& bytes, std::string& error) {
  bytes.assign(wanted.size(), std::string());
  if (wanted.empty()) return true;
  std::vector<std::string> files = {archive};
  for (const ArchiveEntry& entry : wanted) files.push_back(entry.path);
  int exitCode = 0;
  if (Run({"e", "-so", "-t7z", "-r-"}, files, exitCode, error) != platform::RunOutcome::Finished) {
    return false;
  }
  if (exitCode != 0) {
    error = ErrorText();
    return false;
  }
  const std::string output = ReadWholeFile(outputPath_);
  std::size_t taken = 0;
  for (const ArchiveEntry& entry : listing) {
    if (entry.folder) continue;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (entry.path != wanted[i].path) continue;
      if (output.size() - taken < entry.size) {
        error = "7-Zip gave less than the listing promises for " + entry.name;
        return false;
      }
      bytes[i].append(output, taken, static_cast<std::size_t>(entry.size));
      taken += static_cast<std::size_t>(entry.size);
    }
  }
  if (taken != output.size()) {
    error = "7-Zip gave more than the listing promises for the entries read";
    return false;
  }
  return true;
}

ArchiveTest SevenZipReader::Test(const std::string& archive,
                                 const std::vector<ArchiveEntry>& listing) {
  ArchiveTest test;
  int exitCode = 0;
  switch (Run({"t", "-t7z", "-sccUTF-8"}, {archive}, exitCode, test.error)) {
    case platform::RunOutcome::Finished:
      break;
    case platform::RunOutcome::TimedOut:
      test.status = ArchiveTest::Status::TimedOut;
      return test;
    default:
      return test;
  }
  // Its exit status decides: 0 when every entry decoded to its recorded size and CRC (1 is a
  // warning, such as bytes after the archive's end, which unpack nothing).
  if (exitCode == 0 || exitCode == 1) {
    test.status = ArchiveTest::Status::Passed;
    return test;
  }
  const std::string errors = ReadWholeFile(errorPath_);
  test.status = ArchiveTest::Status::Failed;
  test.faults = ParseTestFaults(errors, listing);
  test.error = Summary(errors);
  if (test.error.empty()) test.error = "7-Zip ended with exit status " + std::to_string(exitCode);
  return test;
}

bool SevenZipReader::Unpack(const std::string& archive, const std::string& folder,
                            std::string& error) {
  int exitCode = 0;
  if (Run({"x", "-t7z", "-y", "-o" + folder}, {archive}, exitCode, error) !=
      platform::RunOutcome::Finished) {
    return false;
  }
  if (exitCode != 0) {
    error = ErrorText();
    return false;
  }
  return true;
}

namespace {

void Finish(std::vector<ArchiveEntry>& entries, ArchiveEntry& entry, bool& open) {
  if (open) {
    std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
    entries.push_back(entry);
  }
  entry = ArchiveEntry{};
  open = false;
}

// "A -rw-r--r--", "D drwxr-xr-x", "A lrwxrwxrwx", "AL": Windows attribute letters (L for a
// reparse point), then the Unix mode when the archive carries one.
bool AttributesSayLink(const std::string& value) {
  const std::size_t blank = value.find(' ');
  const std::string windows = value.substr(0, blank);
  if (windows.find('L') != std::string::npos) return true;
  return blank != std::string::npos && value.size() > blank + 1 && value[blank + 1] == 'l';
}

void Take(ArchiveEntry& entry, bool& open, const std::string& key, const std::string& value) {
  if (key == "Path") {
    entry.path = value;
    entry.name = value;
    open = true;
  } else if (key == "Folder") {
    entry.folder = entry.folder || value == "+";
  } else if (key == "Attributes") {
    entry.folder = entry.folder || (!value.empty() && value.substr(0, value.find(' ')).find('D') !=
                                                          std::string::npos);
    entry.link = entry.link || AttributesSayLink(value);
  } else if (key == "Symbolic Link" || key == "Hard Link") {
    entry.link = entry.link || !value.empty();
  } else if (key == "Encrypted") {
    entry.encrypted = entry.encrypted || value == "+";
  } else if (key == "Size") {
    entry.size = std::strtoull(value.c_str(), nullptr, 10);
  }
}

}  // namespace

std::vector<ArchiveEntry> ParseListing(const std::string& text) {
  std::vector<ArchiveEntry> entries;
  std::istringstream lines(text);
  std::string line;
  bool inEntries = false;
  bool open = false;
  ArchiveEntry entry;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inEntries) {
      inEntries = line == "----------";
      continue;
    }
    if (line.empty()) {
      Finish(entries, entry, open);
      continue;
    }
    const std::size_t equals = line.find(" = ");
    if (equals != std::string::npos) {
      Take(entry, open, line.substr(0, equals), line.substr(equals + 3));
    } else if (line.size() >= 2 && line.compare(line.size() - 2, 2, " =") == 0) {
      Take(entry, open, line.substr(0, line.size() - 2), std::string());
    }
  }
  Finish(entries, entry, open);
  return entries;
}

std::vector<EntryFault> ParseTestFaults(const std::string& text,
                                        const std::vector<ArchiveEntry>& listing) {
  static const std::string kError = "ERROR: ";
  static const std::string kSeparator = " : ";
  std::vector<EntryFault> faults;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, kError.size(), kError) != 0) continue;
    // A path may itself hold " : ", so the line is matched against the listed paths, the
    // longest first, rather than split.
    const ArchiveEntry* named = nullptr;
    for (const ArchiveEntry& entry : listing) {
      const std::string tail = kSeparator + entry.path;
      if (line.size() < kError.size() + tail.size() ||
          line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
        continue;
      }
      if (named == nullptr || entry.path.size() > named->path.size()) named = &entry;
    }
    if (named == nullptr) continue;
    const std::size_t reasonEnd = line.size() - kSeparator.size() - named->path.size();
    faults.push_back({named->name, line.substr(kError.size(), reasonEnd - kError.size())});
  }
  return faults;
}


}  // namespace testing_support
