// The one place that compiles stb_image, limited to the two formats the device takes and
// without its FILE* interface: pictures arrive here as bytes already read.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

#include <climits>

#include "preflight/stb/stb_image_info.h"

namespace preflight {
namespace {

std::uint32_t Magnitude(int value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return value < 0 ? 0u - bits : bits;
}

}  // namespace

DecoderView StbImageInfo(const std::uint8_t* data, std::size_t size) {
  DecoderView view;
  // Its lengths are ints; headers lie at the start, so a cut beyond INT_MAX loses nothing.
  const int length = size > INT_MAX ? INT_MAX : static_cast<int>(size);
  int width = 0;
  int height = 0;
  int components = 0;
  if (stbi_info_from_memory(data, length, &width, &height, &components) != 0) {
    view.accepts = true;
    view.width = Magnitude(width);
    // A top-down BMP comes back with the negative height it stores.
    view.height = Magnitude(height);
  } else {
    const char* reason = stbi_failure_reason();
    view.reason = reason != nullptr ? reason : "not accepted";
  }
  return view;
}

}  // namespace preflight
