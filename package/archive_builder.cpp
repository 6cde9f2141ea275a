#include "package/archive_builder.h"

#include <cstdlib>
#include <optional>

#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/text_rules.h"

namespace package {
namespace {

constexpr unsigned kPauseBeforeMs = 500;
constexpr unsigned kPauseAfterMs = 1000;

// 7-Zip's exit codes from 2 up mean a fatal error (1 is a warning, such as a file it could
// not read, after which the archive is still whole).
constexpr int kFirstFatalExitCode = 2;

// True when the archiver ran to its end without a fatal error.
bool RunArchiver(const ArchiverRun& archiver, const std::string& archive,
                 const std::string& sourceFolder, const ArchiveOptions& options) {
  if (archiver.program.empty()) return false;
  int exitCode = 0;
  const platform::RunOutcome outcome = platform::RunHiddenAndWait(
      ArchiverCommand(archiver.program, archive, sourceFolder, options), archiver.timeoutMs,
      &exitCode);
  return outcome == platform::RunOutcome::Finished && exitCode < kFirstFatalExitCode;
}

ArchiveBuild Failed() {
  ArchiveBuild build;
  build.failure = "生成WEB 7z文件失败。";
  return build;
}

}  // namespace

ArchiverRun DefaultArchiver() {
  const char* searchPath = std::getenv("PATH");
  ArchiverRun archiver;
  archiver.program = LocateArchiver(GetModuleDir(), searchPath != nullptr ? searchPath : "",
                                    platform::NativeRules());
  return archiver;
}

int BuildArchive(MessageOwner& owner, const std::string& sourceFolder, const std::string& destFolder,
                 const std::string& name, platform::Clock& clock) {
  return BuildArchiveWith(DefaultArchiver(), owner, sourceFolder, destFolder, name, clock);
}

int BuildArchiveWith(const ArchiverRun& archiver, MessageOwner& owner, const std::string& sourceFolder,
                     const std::string& destFolder, const std::string& name, platform::Clock& clock) {
  const ArchiveBuild build = BuildArchiveQuietly(archiver, sourceFolder, destFolder, name, clock);
  if (build.made) return 1;
  if (!build.failure.empty()) owner.ShowMessage(build.failure, std::nullopt);
  return 0;
}

ArchiveBuild BuildArchiveQuietly(const ArchiverRun& archiver, const std::string& sourceFolder,
                                 const std::string& destFolder, const std::string& name,
                                 platform::Clock& clock, const ArchiveOptions& options) {
  const platform::TextRules rules = platform::NativeRules();
  std::string tempFolder;
  if (!platform::TempDirectory(tempFolder)) return ArchiveBuild();
  // A folder of this build's own: "a" adds to an existing archive, so an archive another run
  // is building, or left behind, must never be under the name this one uses.
  std::string ownFolder;
  if (!platform::MakeUniqueFolder(tempFolder, name + "-", ownFolder)) return Failed();
  clock.Pause(kPauseBeforeMs);

  const std::string tempArchive = ownFolder + rules.separator + name + ".7z";
  const bool made = RunArchiver(archiver, tempArchive, sourceFolder, options);
  clock.Pause(kPauseAfterMs);

  // A failed or killed archiver may have left part of an archive: it must not pass for a
  // package.
  const bool built = made && platform::PathExists(tempArchive);
  if (built) {
    const std::string destArchive = destFolder + rules.separator + name + ".7z";
    platform::CopyFileOver(tempArchive, destArchive);
  }
  DeleteFolderTree(ownFolder);
  if (!built) return Failed();
  ArchiveBuild build;
  build.made = true;
  return build;
}

}  // namespace package
