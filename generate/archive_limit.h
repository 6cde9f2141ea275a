#pragma once

#include <cstdint>
#include <string>

namespace generate {

// The largest customisation archive a recorder accepts: 160 KB.
constexpr std::uint64_t kMaxArchiveBytes = 0x28000;

// Whether an archive of `size` bytes (the whole 64-bit size) may go into an image.
bool ArchiveFits(std::uint64_t size);

// The message for an archive that does not fit: its size in whole KB, rounded down, in UTF-8.
std::string ArchiveTooBigMessage(std::uint64_t size);

}  // namespace generate
