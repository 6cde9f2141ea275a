// Kept apart from the programs that use it: stb's writer is compiled here, and only here.
#include "tests/report/sample_pictures.h"

#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace report_samples {
namespace {

struct Rgb {
  unsigned char r, g, b;
};

unsigned char Channel(double value) {
  return static_cast<unsigned char>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

// A boot screen: a dark blue gradient with a ring and a bar as the maker's mark, drawn in
// proportion to the picture so a picture of the wrong size still looks like a logo.
Rgb LogoPixel(unsigned x, unsigned y, unsigned width, unsigned height) {
  const double u = double(x) / width, v = double(y) / height;
  Rgb pixel{Channel(10 + 30 * u), Channel(24 + 40 * v), Channel(60 + 90 * (1 - v))};
  const double dx = (u - 0.5) * width, dy = (v - 0.42) * height;
  const double radius = std::sqrt(dx * dx + dy * dy), ring = height * 0.16;
  if (std::fabs(radius - ring) < height * 0.03) pixel = {240, 160, 30};
  if (radius < ring * 0.55) pixel = {245, 245, 250};
  if (v > 0.70 && v < 0.74 && u > 0.3 && u < 0.7) pixel = {200, 210, 230};
  return pixel;
}

// A small on-screen bitmap: a coloured frame, a diagonal and a checker corner, so its edges
// and single pixels can be told apart when magnified.
Rgb BitmapPixel(unsigned x, unsigned y, unsigned width, unsigned height, unsigned variant) {
  static const Rgb kFrames[] = {{200, 40, 40}, {30, 140, 60}, {40, 80, 200}, {120, 60, 160}};
  if (x < 2 || y < 2 || x + 2 >= width || y + 2 >= height) return kFrames[variant % 4];
  if (x < 12 && y < 12) return ((x + y) % 2 == 0) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  if (x * height / width == y) return {20, 20, 20};
  return {Channel(235 - 60.0 * x / width), Channel(235 - 40.0 * y / height), 225};
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<unsigned char> MakeSamplePicture(PictureKind kind, unsigned width, unsigned height,
                                             unsigned variant) {
  std::vector<unsigned char> pixels;
  pixels.reserve(std::size_t{width} * height * 3);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const Rgb p = kind == PictureKind::Jpeg ? LogoPixel(x, y, width, height)
                                              : BitmapPixel(x, y, width, height, variant);
      pixels.insert(pixels.end(), {p.r, p.g, p.b});
    }
  }
  std::vector<unsigned char> file;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const int ok = kind == PictureKind::Jpeg
                     ? stbi_write_jpg_to_func(Append, &file, w, h, 3, pixels.data(), 85)
                     : stbi_write_bmp_to_func(Append, &file, w, h, 3, pixels.data());
  if (ok == 0) file.clear();
  return file;
}

}  // namespace report_samples
