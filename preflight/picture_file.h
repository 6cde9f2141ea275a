#pragma once

#include <cstdint>
#include <string>

#include "preflight/picture_info.h"

namespace preflight {

// Far above any picture the device takes; keeps a wrong choice (a disk image, say) from
// being read whole.
constexpr std::uint64_t kDefaultReadLimit = 64ull * 1024 * 1024;

// Reads the file at `path` (in the system code page) whole and reads the picture in it. A file
// over `limit` bytes is not read: its status is TooLarge and byteSize its size. A file that
// cannot be opened or read is Unreadable, with the system's reason in `detail`.
PictureInfo ReadPictureFile(const std::string& path, std::uint64_t limit = kDefaultReadLimit);

}  // namespace preflight
