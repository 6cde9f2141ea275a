// Writes a firmware image of about 1 GiB with the image writer, for timing tarnwick-cli verify:
// a 16 MiB kernel and a root file system that fill it up, then the given package archive and
// boot logo. Usage: make_bench_image <archive> <logo> <scratch folder> <output>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "image/image_header.h"
#include "image/image_writer.h"

namespace {

// Pseudo-random bytes: nothing in the reading path can take a short cut over them.
bool write_noise(const std::string& path, std::size_t size, std::uint32_t state) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<char> block(1u << 20);
  for (std::size_t done = 0; done < size; done += block.size()) {
    for (char& byte : block) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<char>(state >> 24);
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_bench_image <archive> <logo> <scratch folder> <output>\n");
    return 2;
  }
  const std::string kernel = std::string(argv[3]) + "/kernel.bin";
  const std::string rootfs = std::string(argv[3]) + "/rootfs.bin";
  if (!write_noise(kernel, 16u << 20, 1) || !write_noise(rootfs, (1u << 30) - (16u << 20), 2)) {
    std::fprintf(stderr, "make_bench_image: cannot write the section inputs\n");
    return 1;
  }
  // The writer reports every section on standard output; the timing does not need it.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  const std::uint32_t flags =
      image::SECTION_KERNEL | image::SECTION_ROOTFS | image::SECTION_TGZ | image::SECTION_LOGO;
  const int result = image::write_firmware_image(kernel.c_str(), rootfs.c_str(), nullptr, argv[1],
                                                 nullptr, argv[2], "3.10.0", "6.0.6.1015", argv[4],
                                                 flags);
  std::remove(kernel.c_str());
  std::remove(rootfs.c_str());
  return result == 0 ? 0 : 1;
}
