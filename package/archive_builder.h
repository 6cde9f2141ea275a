#pragma once

#include <string>

#include "package/archiver.h"
#include "package/message_owner.h"
#include "platform/clock.h"

namespace package {

// Packs `sourceFolder` (the folder itself, so every entry starts with its name) into
// `destFolder` + separator + `name` + ".7z" with the 7-Zip program beside the tool (on POSIX
// also from PATH). The archive is made in a folder of this call's own in the temporary
// directory, which is removed afterwards, so builds running at the same time never meet.
// Returns 1 when the archive was made (its copy is not checked), 0 otherwise: no temporary
// directory (nothing shown), or no archive made, the archiver reporting a fatal error (exit
// code 2 or more) or not ending in time (a box owned by `owner` says so; whatever the
// archiver left is removed).
int BuildArchive(MessageOwner& owner, const std::string& sourceFolder, const std::string& destFolder,
                 const std::string& name, platform::Clock& clock = platform::SystemClock());

// The archiver program to run and how long to wait for it before killing it.
struct ArchiverRun {
  std::string program;  // empty: no archiver was found
  unsigned timeoutMs = kArchiverTimeoutMs;
};

// BuildArchive with a given archiver.
int BuildArchiveWith(const ArchiverRun& archiver, MessageOwner& owner, const std::string& sourceFolder,
                     const std::string& destFolder, const std::string& name, platform::Clock& clock);

// What one build did, for callers that tell the user their own way.
struct ArchiveBuild {
  bool made = false;
  // When not made and something is to be said: the text of BuildArchive's box, in UTF-8.
  std::string failure;
  // For callers that say why. Not made: the archiver's exit code (-1: it did not run to its
  // end). Made: `copyError` is the system's reason when the archive could not be copied to
  // its destination (empty when it was).
  int archiverExitCode = -1;
  std::string copyError;
};

// The archiver BuildArchive would run: beside the tool, else (POSIX) on PATH.
ArchiverRun DefaultArchiver();

// BuildArchiveWith without a box: the failure comes back as text. The clock's pauses are
// those of BuildArchive; a clock that does not pause makes none.
ArchiveBuild BuildArchiveQuietly(const ArchiverRun& archiver, const std::string& sourceFolder,
                                 const std::string& destFolder, const std::string& name,
                                 platform::Clock& clock,
                                 const ArchiveOptions& options = ArchiveOptions());

}  // namespace package
