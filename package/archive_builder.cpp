#include "package/archive_builder.h"

#include <cstdlib>
#include <optional>

#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "platform/temp_dir.h"
#include "platform/text_rules.h"

namespace package {
namespace {

constexpr unsigned kPauseBeforeMs = 500;
constexpr unsigned kPauseAfterMs = 1000;

platform::RunOutcome RunArchiver(const ArchiverRun& archiver, const std::string& archive,
                                 const std::string& sourceFolder) {
  if (archiver.program.empty()) return platform::RunOutcome::NotStarted;
  return platform::RunHiddenAndWait(ArchiverCommand(archiver.program, archive, sourceFolder),
                                    archiver.timeoutMs);
}

void ShowFailure(MessageOwner& owner) {
  owner.ShowMessage("生成WEB 7z文件失败。", std::nullopt);
}

}  // namespace

int BuildArchive(MessageOwner& owner, const std::string& sourceFolder, const std::string& destFolder,
                 const std::string& name, platform::Clock& clock) {
  const char* searchPath = std::getenv("PATH");
  ArchiverRun archiver;
  archiver.program = LocateArchiver(GetModuleDir(), searchPath != nullptr ? searchPath : "",
                                    platform::NativeRules());
  return BuildArchiveWith(archiver, owner, sourceFolder, destFolder, name, clock);
}

int BuildArchiveWith(const ArchiverRun& archiver, MessageOwner& owner, const std::string& sourceFolder,
                     const std::string& destFolder, const std::string& name, platform::Clock& clock) {
  const platform::TextRules rules = platform::NativeRules();
  std::string tempFolder;
  if (!platform::TempDirectory(tempFolder)) return 0;
  clock.Pause(kPauseBeforeMs);

  std::string tempArchive = tempFolder + rules.separator + name + ".7z";
  NormalizePath(tempArchive, rules);
  // "a" adds to an existing archive: a leftover from an earlier run would leak into this one,
  // and one that cannot be removed would be delivered as this run's package.
  platform::RemoveFile(tempArchive);
  if (platform::PathExists(tempArchive)) {
    ShowFailure(owner);
    return 0;
  }
  const platform::RunOutcome outcome = RunArchiver(archiver, tempArchive, sourceFolder);
  clock.Pause(kPauseAfterMs);
  // A killed archiver may have left half an archive behind; it must not pass for a package.
  if (outcome == platform::RunOutcome::TimedOut) platform::RemoveFile(tempArchive);

  if (!platform::PathExists(tempArchive)) {
    ShowFailure(owner);
    return 0;
  }
  const std::string destArchive = destFolder + rules.separator + name + ".7z";
  platform::CopyFileOver(tempArchive, destArchive);
  platform::RemoveFile(tempArchive);
  return 1;
}

}  // namespace package
