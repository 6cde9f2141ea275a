// Writes the starting images for the inspector's fuzz target with the image writer: tgz sections
// that hold the packages 7-Zip made (one image per archive in the archives folder) or a
// broken one, and logos of several kinds.
// Usage: make_inspect_corpus <corpus folder> <folder for the section inputs> <archives folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/image_header.h"
#include "image/image_writer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

Bytes Segment(unsigned char marker, const Bytes& body) {
  const std::size_t length = body.size() + 2;
  Bytes bytes{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
              static_cast<char>(length & 0xFF)};
  return bytes + body;
}

// The marker structure of a baseline JPEG of 1280 x 720 with three components.
Bytes Jpeg() {
  const Bytes frame{8, 2, static_cast<char>(208), 5, 0, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  return Bytes("\xFF\xD8", 2) + Segment(0xE0, Bytes("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) +
         Segment(0xDB, Bytes(65, 1)) + Segment(0xC0, frame) + Segment(0xC4, Bytes(29, 0)) +
         Segment(0xDA, Bytes(10, 0)) + Bytes("\x12\xFF\x00\x34", 4) + Bytes("\xFF\xD9", 2);
}

Bytes Bmp() {
  Bytes bytes(54 + 12, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  bytes[14] = 40;
  bytes[18] = 2;
  bytes[22] = 2;
  bytes[26] = 1;
  bytes[28] = 24;
  return bytes;
}

void save(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_image(const fs::path& inputs, const fs::path& output, const Bytes& archive,
                 const Bytes& logo, std::uint32_t flags) {
  const std::string tgz = (inputs / "cust.7z").string();
  const std::string picture = (inputs / "logo").string();
  save(tgz, archive);
  save(picture, logo);
  if (image::write_firmware_image(nullptr, nullptr, nullptr, tgz.c_str(), nullptr,
                                  picture.c_str(), nullptr, nullptr, output.string().c_str(),
                                  flags) != 0) {
    throw std::runtime_error("the writer failed on " + output.string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_inspect_corpus <corpus folder> <inputs folder> <archives folder>\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  const fs::path inputs = argv[2];
  fs::create_directories(corpus);
  fs::create_directories(inputs);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  try {
    const std::uint32_t both = image::SECTION_TGZ | image::SECTION_LOGO;
    const Bytes package = load(fs::path(argv[3]) / "lzma2.7z");
    write_image(inputs, corpus / "package.bin", package, Bytes(), image::SECTION_TGZ);
    write_image(inputs, corpus / "bmp-logo.bin", package, Bmp(), both);
    for (const fs::directory_entry& archive : fs::directory_iterator(argv[3])) {
      write_image(inputs, corpus / ("package-" + archive.path().stem().string() + ".bin"),
                  load(archive.path()), Jpeg(), both);
    }
    write_image(inputs, corpus / "not-an-archive.bin", "7z\xBC\xAF\x27\x1C", Jpeg(), both);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_inspect_corpus: %s\n", error.what());
    return 1;
  }
  fs::remove_all(inputs);
  return 0;
}
