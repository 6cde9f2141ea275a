#pragma once

#include <cstdint>

namespace image {

// Prints a four-line block for one section: a dashed title with `label`, then start, size
// and crc, each in hexadecimal and in decimal.
void print_section_info(const char* label, std::uint32_t start, std::uint32_t size,
                        std::uint32_t crc);

}  // namespace image
