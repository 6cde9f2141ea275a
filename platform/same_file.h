#pragma once

#include <string>

namespace platform {

// True when both paths lead to one and the same existing file-system entry, however they are
// spelt: another case on a case-insensitive system, "." steps, links and hard links included.
// False when either path leads nowhere or its identity cannot be read.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace platform
