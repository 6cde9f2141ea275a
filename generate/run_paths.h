#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/text_rules.h"

namespace generate {

// The local time as 14 digits, year to second: "20200403094123".
std::string TimeStamp(const platform::LocalTime& time);

// Whether `path` ends in the separator of `rules`, looking at whole characters only: the
// second byte of a double-byte character is never taken for a backslash.
bool EndsWithSeparator(const std::string& path, const platform::TextRules& rules);

// Whether the working folder made from `tempDir` (which ends in the separator) fits the path
// buffer it is formed in.
bool WorkingFolderFits(const std::string& tempDir);

// Every file and folder name of one run.
struct RunPaths {
  std::string workingFolder;            // as first formed; used for the package and the cleanup
  std::string normalizedWorkingFolder;  // where the archive is put
  std::string packageFolder;
  std::string currentConfig;
  std::string specificConfig;
  std::string idleChannelPicture;
  std::string singleIpcPicture;
  std::string versionLogoPicture;
  std::string archive;
  std::string archiveCopy;  // beside the program
};

// Composes the run's names from the temporary folder (ending in the separator), the run's
// time stamp and the program's folder (ending in the separator). The working folder is
// joined with slashes, which both systems accept; the joins that a Windows system spells with
// a backslash use the separator of `rules`.
RunPaths ComposeRunPaths(const std::string& tempDir, const std::string& stamp,
                         const std::string& programFolder, const platform::TextRules& rules);

}  // namespace generate
