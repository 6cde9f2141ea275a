#pragma once

#include <string>

namespace platform {

// Full file name of the running program, in the system code page.
std::string ProgramPath();

}  // namespace platform
