#pragma once

#include <cstddef>
#include <string>

namespace generate {

// Paths are handled in buffers of this many characters, terminator included.
constexpr std::size_t kPathBufferChars = 260;

// Whether the file system holds an entry, file or folder, named `path` as typed. A path too
// long for a path buffer never counts as existing.
bool EntryExists(const std::string& path);

}  // namespace generate
