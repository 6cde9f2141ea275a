#pragma once

#include <cstdint>
#include <string>

#include "platform/process.h"
#include "platform/text_rules.h"

namespace package {

// A hung archiver must not hold the tool for ever; a real package takes seconds.
constexpr unsigned kArchiverTimeoutMs = 10u * 60u * 1000u;

// The 7-Zip command-line program, always by an absolute path, or empty when there is none.
// Windows rules: "7z.exe" in `moduleDir`, slashes turned into backslashes, whether or not it
// is there (a missing one fails to start). POSIX rules: "7z" in `moduleDir` when it is there,
// else the first "7zz", then the first "7z", in the absolute folders of `searchPath` (a PATH
// value, ":"-separated). A `moduleDir` that is empty or relative (the program's folder could
// not be read) is never used: the archiver is then looked up in the absolute folders of
// `searchPath` only, on Windows as "7z.exe" in a ";"-separated list.
std::string LocateArchiver(const std::string& moduleDir, const std::string& searchPath,
                           const platform::TextRules& rules);

// How the archive is packed. A reproducible archive takes nothing from the moment or the
// machine: one compression thread (the split of the work among threads, and so the bytes,
// would follow the processor count), only the entries' modification times (which the caller
// fixes), no creation or access times.
struct ArchiveOptions {
  bool reproducible = false;
};

// The last moment, in whole seconds since 1970, that an entry's time in the archive can hold:
// 7z keeps Windows file times (100-nanosecond steps from 1601), which Windows takes only
// below 2^63 steps, in the year 30828. The first is 1970 itself: earlier moments are not
// what anyone means by a build's time.
constexpr std::int64_t kLatestArchiveTimeSeconds = 922337203685LL - 11644473600LL;

// Packs `sourceFolder` into the new 7z archive `archive`. The command line is for Windows
// and the argument vector, which never passes through a shell, for POSIX; the vector also
// tells 7-Zip to take the source's name literally, since POSIX names may hold "*" and "?".
platform::Command ArchiverCommand(const std::string& archiver, const std::string& archive,
                                  const std::string& sourceFolder,
                                  const ArchiveOptions& options = ArchiveOptions());

}  // namespace package
