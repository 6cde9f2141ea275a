#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/support/file_bytes.h"

// An independent reader of stored images: fixed offsets and zlib's CRC, sharing nothing with
// the tool's header code, so the writer and the checker cannot agree on a common mistake.
namespace image_testing {

using testing_support::Bytes;

constexpr std::size_t kStoredHeaderSize = 1556;

struct EntryOffsets {
  const char* name;
  std::size_t start;
  std::size_t size;
  std::size_t crc;
};

// Kernel, rootfs, uboot, tgz, oem, logo: the kernel and rootfs entries hold a 256-byte version
// text, at 32 and 296; the rootfs CRC comes after its text.
constexpr EntryOffsets kEntries[6] = {
    {"kernel", 20, 24, 28}, {"rootfs", 288, 292, 552}, {"uboot", 556, 560, 564},
    {"tgz", 568, 572, 576}, {"oem", 580, 584, 588},    {"logo", 592, 596, 600},
};
constexpr std::size_t kKernelVersionAt = 32;
constexpr std::size_t kRootfsVersionAt = 296;

struct StoredEntry {
  std::uint32_t start;
  std::uint32_t size;
  std::uint32_t crc;
  bool operator==(const StoredEntry& other) const {
    return start == other.start && size == other.size && crc == other.crc;
  }
};

StoredEntry EntryAt(const Bytes& image, std::size_t section);
void PutLittleEndian32(Bytes& bytes, std::size_t offset, std::uint32_t value);
// zlib's CRC-32 of the first 1556 bytes with the header CRC field read as zero.
std::uint32_t RecomputedHeaderCrc(const Bytes& image);
// Stores RecomputedHeaderCrc, so a deliberately edited header passes its CRC check.
void ResealHeader(Bytes& image);

}  // namespace image_testing
