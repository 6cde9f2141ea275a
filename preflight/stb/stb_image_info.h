#pragma once

#include <cstddef>
#include <cstdint>

#include "preflight/picture_info.h"

namespace preflight {

// What stb_image's header reader makes of JPEG or BMP data (it reads no pixels).
DecoderView StbImageInfo(const std::uint8_t* data, std::size_t size);

}  // namespace preflight
