#pragma once

#include <string>

namespace platform {

// Narrow text in the system code page as UTF-8 (unchanged on POSIX, where it is UTF-8 already;
// on Windows a character the code page cannot hold never reaches here).
std::string SystemTextToUtf8(const std::string& text);

}  // namespace platform
