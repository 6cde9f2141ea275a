#include "image/file_crc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/crc32.h"
#include "platform/raw_file.h"

namespace image {

int get_file_crc(const char* path, std::uint32_t& crc) {
  platform::RawFile file;
  if (!file.OpenForReading(path)) {
    std::printf("open file (%s) for(%s)\n", path, std::strerror(errno));
    return -1;
  }
  unsigned char block[1024];
  std::uint32_t reg = kCrc32Start;
  // The length is only reported; like the field it is printed as, it counts modulo 2^32.
  std::uint32_t length = 0;
  for (;;) {
    const int got = file.Read(block, sizeof block);
    if (got < 0) return -1;
    if (got == 0) break;
    reg = crc32_update(reg, block, static_cast<std::size_t>(got));
    length += static_cast<std::uint32_t>(got);
  }
  const std::uint32_t result = crc32_final(reg);
  std::printf("%s: length = %u, crc = %#x\n", path, length, result);
  crc = result;
  return 0;
}

}  // namespace image
