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

// `folder` spelt plainly, ending in one separator: runs of separators become one and "."
// steps go (Windows rules: slashes become backslashes first, and a path that starts with two
// separators, a network share, keeps them). ".." steps stay: through a link only the file
// system knows where they lead. Whole characters only, as in EndsWithSeparator. However the
// temporary directory is spelt, the names made from it then agree with each other.
std::string CleanFolderPath(const std::string& folder, const platform::TextRules& rules);

// The start of the name of a run's working folder, to which a unique suffix is added when
// the folder is made: the run's time stamp and "-".
std::string WorkingFolderPrefix(const std::string& stamp);

// Whether the longest path a run forms under `tempDir` (which ends in the separator) fits
// the path buffer: the working folder with its unique suffix, the package folder and its
// longest file name. A run either fits whole or makes nothing.
bool RunPathsFit(const std::string& tempDir);

// Every file and folder name of one run.
struct RunPaths {
  std::string workingFolder;            // used for the package and the cleanup
  std::string normalizedWorkingFolder;  // where the archive is put
  std::string packageFolder;
  std::string currentConfig;
  std::string specificConfig;
  std::string idleChannelPicture;
  std::string singleIpcPicture;
  std::string versionLogoPicture;
  std::string archive;
  std::string archiveCopy;  // beside the program; empty when the program's folder is unknown
};

// Composes the run's names from its working folder, as made (ending in the separator), and
// the program's folder (ending in the separator, or empty when unknown). The pictures are
// joined with slashes, which both systems accept; the other joins use the separator of
// `rules`.
RunPaths ComposeRunPaths(const std::string& workingFolder, const std::string& programFolder,
                         const platform::TextRules& rules);

}  // namespace generate
