#include "image/range_crc.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "image/crc32.h"
#include "platform/raw_file.h"

namespace image {
namespace {

// Large enough that the system calls cost little next to the copy out of the page cache, small
// enough that the block is still in the processor's cache when the CRC runs over it.
constexpr std::size_t kBlockSize = std::size_t{256} << 10;

// One past a range's last byte; a range reaching beyond what 64 bits count ends at the top.
std::uint64_t end_of(const ByteRange& range) {
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - range.start;
  return range.start + std::min(range.size, room);
}

// Where each range meets the block that covers [offset, offset + size) of the file, feed it.
void feed_block(const std::vector<ByteRange>& ranges, std::uint64_t offset,
                const unsigned char* block, std::size_t size, std::vector<std::uint32_t>& regs,
                std::vector<RangeCrc>& found) {
  const std::uint64_t block_end = offset + size;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const std::uint64_t from = std::max(ranges[i].start, offset);
    const std::uint64_t to = std::min(end_of(ranges[i]), block_end);
    if (from >= to) continue;
    const auto length = static_cast<std::size_t>(to - from);
    regs[i] = crc32_update(regs[i], block + (from - offset), length);
    found[i].bytes += length;
  }
}

}  // namespace

bool crc32_of_ranges(const char* path, const std::vector<ByteRange>& ranges,
                     std::vector<RangeCrc>& crcs) {
  platform::RawFile file;
  if (!file.OpenForReading(path)) return false;
  std::uint64_t furthest = 0;
  for (const ByteRange& range : ranges) furthest = std::max(furthest, end_of(range));

  std::vector<std::uint32_t> regs(ranges.size(), kCrc32Start);
  std::vector<RangeCrc> found(ranges.size());
  std::vector<unsigned char> block(kBlockSize);
  std::uint64_t offset = 0;
  while (offset < furthest) {
    const auto wanted =
        static_cast<unsigned>(std::min<std::uint64_t>(block.size(), furthest - offset));
    const int got = file.Read(block.data(), wanted);
    if (got < 0) return false;
    if (got == 0) break;
    feed_block(ranges, offset, block.data(), static_cast<std::size_t>(got), regs, found);
    offset += static_cast<std::uint64_t>(got);
  }
  for (std::size_t i = 0; i < ranges.size(); ++i) found[i].crc = crc32_final(regs[i]);
  crcs = std::move(found);
  return true;
}

}  // namespace image
