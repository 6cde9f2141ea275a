// Decoding only; stb_image itself is compiled once, in stb_image_info.cpp, with the same
// limits.
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

#include <climits>

#include "preflight/stb/stb_decode.h"

namespace preflight {

bool StbDecode(const std::uint8_t* data, std::size_t size, DecodedPixels& pixels) {
  if (size > INT_MAX) return false;
  int width = 0;
  int height = 0;
  int components = 0;
  stbi_uc* decoded = stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &components, 4);
  if (decoded == nullptr) return false;
  pixels.width = static_cast<std::uint32_t>(width);
  pixels.height = static_cast<std::uint32_t>(height);
  pixels.rgba.assign(decoded, decoded + std::size_t{pixels.width} * pixels.height * 4);
  stbi_image_free(decoded);
  return true;
}

}  // namespace preflight
