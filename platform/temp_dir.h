#pragma once

#include <string>

namespace platform {

// The directory where the tool keeps its working files, as the system gives it (on Windows
// with its trailing backslash). On POSIX this is a private per-user folder inside $TMPDIR or
// /tmp, created with mode 0700 and checked to be the user's own real folder, because the
// shared /tmp would let another user plant or read the tool's fixed-name files.
// False when the system cannot give one (or, on Windows, when it does not fit 259 characters).
bool TempDirectory(std::string& out);

}  // namespace platform
