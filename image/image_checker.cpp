#include "image/image_checker.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image/section_table.h"
#include "platform/raw_file.h"

namespace image {
namespace {

using SizeOutputs = std::array<std::uint32_t*, kSectionCount>;

// Reads until `size` bytes are in or the file ends; false on a read failure or a short file.
bool read_exactly(platform::RawFile& file, unsigned char* buffer, unsigned size) {
  unsigned done = 0;
  while (done < size) {
    const int got = file.Read(buffer + done, size - done);
    if (got <= 0) return false;
    done += static_cast<unsigned>(got);
  }
  return true;
}

// The sizes of the sections the header marks present, in flag order; bits above the last
// section are ignored.
void check_section_sizes(const ImageHeader& header, const SizeOutputs& outputs) {
  std::uint64_t sum = kHeaderSize;
  for (std::size_t i = 0; i < kSectionCount; ++i) {
    if (!section_present(header.type, i)) continue;
    const std::uint32_t size = section_entry(header, i).size;
    *outputs[i] = size;
    sum += size;
  }
  if (sum != header.file_size) std::printf("size error\n");
}

// Length, then magic, then section sizes: only the first that fails is reported.
void report_layout(const ImageHeader& header, std::uint64_t length, std::uint32_t total_size,
                   const SizeOutputs& outputs) {
  if (header.file_size != length) {
    std::printf("size error(header->file_size = %d, total_size = %d\n",
                static_cast<int>(header.file_size), static_cast<int>(total_size));
  } else if (!has_accepted_magic(header)) {
    std::printf("magic number error\n");
  } else {
    check_section_sizes(header, outputs);
  }
}

}  // namespace

int check_firmware_image(const char* path, ImageHeader* header, std::uint32_t* total_size,
                         std::uint32_t* kernel_size, std::uint32_t* rootfs_size,
                         std::uint32_t* uboot_size, std::uint32_t* tgz_size,
                         std::uint32_t* oem_size, std::uint32_t* logo_size) {
  const SizeOutputs outputs{kernel_size, rootfs_size, uboot_size, tgz_size, oem_size, logo_size};
  *total_size = 0;
  for (std::uint32_t* output : outputs) *output = 0;

  platform::RawFile file;
  if (!file.OpenForReading(path)) {
    std::printf("open file (%s) fail(%s)\n", path, std::strerror(errno));
    return -1;
  }
  // Measured in 64 bits: a file of 4 GiB or more can never match the header's length, and
  // its reported length saturates instead of wrapping round to a small number.
  const std::int64_t end = file.SeekToEnd();
  const auto length = static_cast<std::uint64_t>(end < 0 ? 0 : end);
  *total_size = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
  HeaderBytes bytes{};
  if (end < 0 || !file.SeekToStart() || !read_exactly(file, bytes.data(), kHeaderSize)) {
    std::printf("read error\n");
    return -1;
  }
  *header = parse_header(bytes);

  const std::uint32_t stored = header->header_crc;
  header->header_crc = 0;
  const std::uint32_t computed = get_header_crc(*header);
  header->header_crc = stored;
  if (computed != stored) {
    std::printf("crc error\n");
    return -1;
  }
  report_layout(*header, length, *total_size, outputs);
  return 0;
}

}  // namespace image
