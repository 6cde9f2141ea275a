#pragma once

#include <cstdint>

namespace image {

// The CRC-32 of a whole file, read in blocks of 1024 bytes. Prints
// "<path>: length = <bytes>, crc = <crc>" on success and an "open file" line when the file
// cannot be opened. Returns 0 with the CRC in `crc`, or -1 with `crc` unchanged.
int get_file_crc(const char* path, std::uint32_t& crc);

}  // namespace image
