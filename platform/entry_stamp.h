#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Gives the file or folder at `path` the modification and access time `unixSeconds` (seconds
// since 1970 UTC) and fixed attributes: on POSIX mode 0644 for a file, 0755 for a folder; on
// Windows the archive attribute alone for a file, the folder attribute alone for a folder.
// What an archiver stores of an entry then no longer depends on where it came from or when.
// False also when the file system cannot hold that moment.
bool StampEntry(const std::string& path, std::int64_t unixSeconds, bool isFolder);

}  // namespace platform
