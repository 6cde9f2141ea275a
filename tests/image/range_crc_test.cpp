#include "image/range_crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/image/image_fixture.h"

namespace {

using image::ByteRange;
using image::RangeCrc;
using image_testing::ImageTest;
using testing_support::Bytes;
using testing_support::NoiseBytes;
using testing_support::ZlibCrc32;

using RangeCrcTest = ImageTest;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// What a range should give, worked out from the bytes in memory with zlib.
RangeCrc Expected(const Bytes& file, const ByteRange& range) {
  const std::uint64_t start = std::min<std::uint64_t>(range.start, file.size());
  const std::uint64_t end =
      std::min<std::uint64_t>(file.size(), start + std::min(range.size, kMax - start));
  RangeCrc expected;
  expected.bytes = end - start;
  expected.crc = ZlibCrc32(file.data() + start, static_cast<std::size_t>(end - start));
  return expected;
}

TEST_F(RangeCrcTest, EachRangeGetsTheCrcOfTheBytesTheFileHoldsInIt) {
  // Several of the reader's blocks and a ragged end, so ranges cross block borders.
  const Bytes bytes = NoiseBytes((std::size_t{3} << 20) + 1234, 11);
  const std::string path = Make("image", bytes);
  const std::uint64_t size = bytes.size();
  const std::uint64_t mib = std::uint64_t{1} << 20;
  const std::vector<ByteRange> ranges = {
      {0, size},                  // the whole file
      {0, 1556},                  // a header-sized head
      {1556, size - 1556},        // everything behind it
      {mib - 100, 200},           // across a power-of-two border
      {(mib / 4) - 1, 2},         // one byte either side of a smaller border
      {1000, 0},                  // empty
      {500, 1000},                // overlaps the next one
      {1000, 1000},
      {size - 10, 100},           // runs past the end: only the ten bytes that exist
      {size, 5},                  // starts at the end
      {size + 4096, 5},           // starts past the end
      {7, kMax},                  // a size that would overflow the end offset
      {kMax - 1, kMax},           // a start that no file reaches
  };
  std::vector<RangeCrc> crcs;
  ASSERT_TRUE(image::crc32_of_ranges(path.c_str(), ranges, crcs));
  ASSERT_EQ(crcs.size(), ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const RangeCrc expected = Expected(bytes, ranges[i]);
    EXPECT_EQ(crcs[i].bytes, expected.bytes) << "range " << i;
    EXPECT_EQ(crcs[i].crc, expected.crc) << "range " << i;
  }
}

TEST_F(RangeCrcTest, NoRangesAndEmptyFilesGiveNoBytes) {
  std::vector<RangeCrc> crcs(3);
  ASSERT_TRUE(image::crc32_of_ranges(Make("some", NoiseBytes(100)).c_str(), {}, crcs));
  EXPECT_TRUE(crcs.empty());

  ASSERT_TRUE(image::crc32_of_ranges(Make("empty", Bytes{}).c_str(), {{0, 10}, {0, 0}}, crcs));
  ASSERT_EQ(crcs.size(), 2u);
  for (const RangeCrc& crc : crcs) {
    EXPECT_EQ(crc.bytes, 0u);
    EXPECT_EQ(crc.crc, 0u);
  }
}

TEST_F(RangeCrcTest, AMissingFileFailsWithErrnoAndLeavesTheResultsAlone) {
  std::vector<RangeCrc> crcs(1, RangeCrc{42, 0xDEADBEEFu});
  errno = 0;
  EXPECT_FALSE(image::crc32_of_ranges(PathOf("missing").c_str(), {{0, 10}}, crcs));
  EXPECT_EQ(errno, ENOENT);
  ASSERT_EQ(crcs.size(), 1u);
  EXPECT_EQ(crcs[0].bytes, 42u);
  EXPECT_EQ(crcs[0].crc, 0xDEADBEEFu);
}

}  // namespace
