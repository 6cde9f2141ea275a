#pragma once

#include <string>

namespace platform {

// Renames a file or folder within one file system. With `replace`, an existing file at `to`
// is replaced in one step; without it the move fails when `to` exists, and nothing changes.
bool MovePath(const std::string& from, const std::string& to, bool replace);

}  // namespace platform
