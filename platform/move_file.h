#pragma once

#include <string>

namespace platform {

// Gives the file `from` the name `to` in one step, replacing a file already there; both are
// in one folder. Until it succeeds the old `to` is untouched.
bool MoveFileOver(const std::string& from, const std::string& to);

}  // namespace platform
