// Pictures drawn with stb's writer. Kept apart because the writer's JPEG code shifts negative
// numbers left, which the sanitizer build must let pass here (see CMakeLists.txt).
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <vector>

#include "tests/cli/image_maker.h"

namespace cli_test {
namespace {

void Append(void* context, void* data, int size) {
  auto* bytes = static_cast<Bytes*>(context);
  const auto* first = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), first, first + size);
}

std::vector<unsigned char> Pixels(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // A smooth gradient: a real logo's size, far under the dialog's 128 KB.
  const auto w = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::size_t pixel = i / 3;
    pixels[i] = static_cast<unsigned char>((pixel % w + pixel / w + 40 * (i % 3)) / 8);
  }
  return pixels;
}

}  // namespace

Bytes JpegPicture(int width, int height) {
  Bytes bytes;
  const std::vector<unsigned char> pixels = Pixels(width, height);
  EXPECT_NE(stbi_write_jpg_to_func(Append, &bytes, width, height, 3, pixels.data(), 80), 0);
  return bytes;
}

Bytes BmpPicture(int width, int height) {
  Bytes bytes;
  const std::vector<unsigned char> pixels = Pixels(width, height);
  EXPECT_NE(stbi_write_bmp_to_func(Append, &bytes, width, height, 3, pixels.data()), 0);
  return bytes;
}

}  // namespace cli_test
