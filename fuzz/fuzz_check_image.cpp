// Feeds arbitrary bytes, stored as an image file, to the image checker.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/image_checker.h"
#include "image/image_header.h"

namespace {

std::string work_folder;
std::string image_path;

void remove_work_folder() {
  std::remove(image_path.c_str());
  rmdir(work_folder.c_str());
}

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libFuzzer reports on standard error; the checker's lines would only slow it down.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/fuzz_check_image-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  work_folder = pattern;
  image_path = work_folder + "/image.bin";
  std::atexit(remove_work_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(image_path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();

  image::ImageHeader header{};
  std::uint32_t total = 0;
  std::uint32_t sizes[6] = {};
  const int result =
      image::check_firmware_image(image_path.c_str(), &header, &total, &sizes[0], &sizes[1],
                                  &sizes[2], &sizes[3], &sizes[4], &sizes[5]);
  require(result == 0 || result == -1);
  require(total == size);
  if (size < image::kHeaderSize) require(result == -1);
  if (result == 0) {
    // A header that passed is handed back exactly as stored.
    const image::HeaderBytes stored = image::serialize_header(header);
    require(std::memcmp(stored.data(), data, stored.size()) == 0);
  }
  return 0;
}
