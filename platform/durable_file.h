#pragma once

#include <string>

namespace platform {

// Writes what the system holds of the file `path` out to the disk (fsync on POSIX,
// FlushFileBuffers on Windows), so a file about to take a name others rely on is whole on
// the disk before it does. False, with the reason for LastSystemError, when the file cannot
// be opened or the disk refuses the data (some file systems report a full disk only here).
bool FlushFile(const std::string& path);

// Writes the folder's own entries out, so a name just given in it survives a power cut.
// POSIX opens the folder and fsyncs it; Windows has no such flush and only says true.
bool FlushFolder(const std::string& folder);

}  // namespace platform
