#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Creates the file `path`, which must not exist yet, readable and writable by its owner only
// (mode 0600 on POSIX; on Windows the file takes the access its folder gives, as Windows has no
// mode bits), and writes `size` bytes into it. False, with the system's reason in `error`,
// when it exists or cannot be written whole; a file that could not be written whole is removed.
bool WriteNewSecretFile(const std::string& path, const void* data, std::size_t size, std::string& error);

// Whether users other than the owner may read or write `path` (its group or others bits on
// POSIX, given in `mode`). Windows keeps access in lists that this does not judge: always
// false there. False return, with the system's reason in `error`, when it cannot be asked.
bool OthersMayAccess(const std::string& path, bool& others, unsigned& mode, std::string& error);

}  // namespace platform
