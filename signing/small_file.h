#pragma once

#include <cstddef>
#include <string>

#include "signing/secret_bytes.h"

namespace signing {

enum class SmallFileRead { Ok, Missing, TooLarge, Unreadable };

// Reads a whole regular file of at most `limit` bytes into `bytes` (a secret holder, as a key
// file may be one). `error` gets the system's reason when it is Missing or Unreadable.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t limit, SecretBytes& bytes,
                            std::string& error);

}  // namespace signing
