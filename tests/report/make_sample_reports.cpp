// Writes the report pages of a good and a damaged sample image, with real pictures, and their
// index into the folder given, and prints "<kind>\t<path>" for each page.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "report/page_names.h"
#include "report/render_index.h"
#include "report/render_page.h"
#include "tests/report/sample_pages.h"

namespace {

using report_samples::PictureKind;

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

std::vector<unsigned char> MakePicture(PictureKind kind, unsigned width, unsigned height,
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

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_sample_reports FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<report::ReportPage> pages = {report_samples::GoodPage(MakePicture),
                                                 report_samples::DamagedPage(MakePicture)};
  const std::vector<std::string> names = report::PageFileNames({pages[0].fileName, pages[1].fileName});
  const char* const kinds[] = {"good", "damaged"};
  std::vector<report::IndexEntry> entries;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string path = folder + "/" + names[i];
    if (!WriteFile(path, report::RenderPage(pages[i]))) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
    std::cout << kinds[i] << '\t' << path << '\n';
    entries.push_back(report::IndexEntryFor(pages[i], names[i]));
  }
  const std::string index = folder + "/" + report::kIndexFileName;
  if (!WriteFile(index, report::RenderIndex(entries))) {
    std::cerr << "cannot write " << index << "\n";
    return 1;
  }
  std::cout << "index\t" << index << '\n';
  return 0;
}
