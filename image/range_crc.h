#pragma once

#include <cstdint>
#include <vector>

namespace image {

// A stretch of a file: `size` bytes from offset `start`.
struct ByteRange {
  std::uint64_t start;
  std::uint64_t size;
};

// The CRC-32 of the bytes the file holds inside one range, and how many bytes that was: fewer
// than the range's size when the file ends first (none when it ends before the range starts).
struct RangeCrc {
  std::uint64_t bytes = 0;
  std::uint32_t crc = 0;
};

// Reads the file once, front to back, in blocks far larger than a section header, and returns one
// RangeCrc per range, in the order given. Ranges may overlap, be empty or run past the end;
// reading stops after the furthest range ends. Memory does not grow with the file or the ranges'
// sizes. False, with `crcs` unchanged, when the file cannot be opened or a read fails (errno then
// tells why).
bool crc32_of_ranges(const char* path, const std::vector<ByteRange>& ranges,
                     std::vector<RangeCrc>& crcs);

}  // namespace image
