#pragma once

#include <string>

namespace platform {

// The folder where the tool keeps its working files, ending in the separator, as a name
// only: asking creates nothing. On Windows the system's temporary directory (false when it
// does not fit 259 characters). On POSIX a per-user folder, "tarnwick-<uid>" in $TMPDIR (when
// absolute) or /tmp, which MakeUniqueFolder makes when a run first needs it.
bool TempDirectory(std::string& out);

// Makes a new, empty folder named `parent` + `prefix` + a UniqueSuffix, which no other run
// can be using, and gives its path (without a trailing separator) in `made`. `parent` is a
// folder name ending in the separator, normally the TempDirectory.
// On POSIX the folder is open to its user only (mode 0700), and `parent` is made (mode 0700)
// when missing; when `parent` is not the user's own private folder (a link, a file, a folder
// of another user or open to others, planted under its name) it is left alone and the new
// folder is made beside it instead, named `parent` without its last separator, "-", `prefix`
// and the suffix: as long as the first choice, so a run's path lengths do not depend on which
// one was taken. On Windows missing folders along `parent` are made.
// False when no folder could be made.
bool MakeUniqueFolder(const std::string& parent, const std::string& prefix, std::string& made);

// The same as MakeUniqueFolder inside `folder` (a name ending in the separator), which must
// already exist and is taken as it is: nothing is made along it and nothing goes beside it.
// For working folders whose place is chosen for them, such as one on the same disc as an
// output folder, or inside a run's own private folder. On POSIX the new folder is open to its
// user only (mode 0700). False when no folder could be made there.
bool MakeUniqueFolderIn(const std::string& folder, const std::string& prefix, std::string& made);

}  // namespace platform
