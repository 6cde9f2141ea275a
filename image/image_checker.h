#pragma once

#include <cstdint>

#include "image/image_header.h"

namespace image {

// Reads the header of the image at `path` back into `header` and checks it. Returns -1 when
// the file cannot be opened, holds fewer than 1556 bytes, or its header CRC is wrong; 0
// otherwise. A length that differs from the header's, an unknown magic, or section sizes that
// do not add up are only printed. `total_size` receives the file's length; the six section
// sizes are filled only when length and magic pass. All outputs are required.
int check_firmware_image(const char* path, ImageHeader* header, std::uint32_t* total_size,
                         std::uint32_t* kernel_size, std::uint32_t* rootfs_size,
                         std::uint32_t* uboot_size, std::uint32_t* tgz_size,
                         std::uint32_t* oem_size, std::uint32_t* logo_size);

}  // namespace image
