#include "package/archive_builder.h"

#include <cstdlib>
#include <optional>

#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/system_error.h"
#include "platform/temp_dir.h"
#include "platform/text_rules.h"

namespace package {
namespace {

constexpr unsigned kPauseBeforeMs = 500;
constexpr unsigned kPauseAfterMs = 1000;

// 7-Zip's exit codes from 2 up mean a fatal error (1 is a warning, such as a file it could
// not read, after which the archive is still whole).
constexpr int kFirstFatalExitCode = 2;

// True when the archiver ran to its end without a fatal error; `exitCode` is -1 when it did
// not run to its end.
bool RunArchiver(const ArchiverRun& archiver, const std::string& archive,
                 const std::string& sourceFolder, const ArchiveOptions& options, int& exitCode) {
  exitCode = -1;
  if (archiver.program.empty()) return false;
  int code = 0;
  const platform::RunOutcome outcome = platform::RunProgram(
      ArchiverCommand(archiver.program, archive, sourceFolder, options), {}, archiver.timeoutMs,
      &code);
  if (outcome != platform::RunOutcome::Finished) return false;
  exitCode = code;
  return code < kFirstFatalExitCode;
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
  int exitCode = -1;
  const bool made = RunArchiver(archiver, tempArchive, sourceFolder, options, exitCode);
  clock.Pause(kPauseAfterMs);

  // A failed or killed archiver may have left part of an archive: it must not pass for a
  // package.
  const bool built = made && platform::PathExists(tempArchive);
  std::string copyError;
  if (built) {
    const std::string destArchive = destFolder + rules.separator + name + ".7z";
    // A working copy: the image made from it is what gets written out to the disk.
    if (!platform::CopyFileOver(tempArchive, destArchive, platform::CopyDurability::Scratch)) {
      copyError = platform::LastSystemError();
    }
  }
  DeleteFolderTree(ownFolder);
  if (!built) {
    ArchiveBuild failed = Failed();
    failed.archiverExitCode = exitCode;
    return failed;
  }
  ArchiveBuild build;
  build.made = true;
  // The dialog goes on to find the archive missing, as it always has.
  build.copyError = copyError;
  return build;
}

}  // namespace package
