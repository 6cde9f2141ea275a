#include "image/section_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using image::kSectionKinds;
using image::SectionInfo;

// What the stored format fixes for each entry; the table must say the same.
struct Expected {
  const char* label;
  std::uint32_t flag;
  std::size_t at;
  std::size_t width;
};
constexpr Expected kExpected[] = {
    {"kernel", 0x01, 20, 268}, {"rootfs", 0x02, 288, 268}, {"uboot", 0x04, 556, 12},
    {"tgz", 0x08, 568, 12},    {"oem", 0x10, 580, 12},     {"logo", 0x20, 592, 12},
};

TEST(SectionTable, EachKindNamesItsFlagAndWhereItsEntryLies) {
  ASSERT_EQ(kSectionKinds.size(), std::size(kExpected));
  for (std::size_t i = 0; i < kSectionKinds.size(); ++i) {
    SCOPED_TRACE(kExpected[i].label);
    EXPECT_EQ(std::string(kSectionKinds[i].label), kExpected[i].label);
    EXPECT_EQ(kSectionKinds[i].flag, kExpected[i].flag);
    EXPECT_EQ(kSectionKinds[i].entryAt, kExpected[i].at);
    EXPECT_EQ(kSectionKinds[i].entryWidth, kExpected[i].width);
  }
}

// Setting one entry must land in that entry alone, come back unchanged, and leave the version
// texts that share the kernel and rootfs entries alone.
TEST(SectionTable, SettingAnEntryTouchesThatEntryOnly) {
  for (std::size_t i = 0; i < kSectionKinds.size(); ++i) {
    SCOPED_TRACE(kSectionKinds[i].label);
    image::ImageHeader header{};
    std::memset(header.kernelInfo.version, 'k', sizeof header.kernelInfo.version);
    std::memset(header.fsInfo.version, 'r', sizeof header.fsInfo.version);
    const SectionInfo entry{0x1000u + static_cast<std::uint32_t>(i), 0x2000u, 0x3000u};
    image::set_section_entry(header, i, entry);
    for (std::size_t j = 0; j < kSectionKinds.size(); ++j) {
      const SectionInfo got = image::section_entry(header, j);
      const SectionInfo want = j == i ? entry : SectionInfo{0, 0, 0};
      EXPECT_EQ(got.start, want.start) << "entry " << j;
      EXPECT_EQ(got.size, want.size) << "entry " << j;
      EXPECT_EQ(got.crc, want.crc) << "entry " << j;
    }
    EXPECT_EQ(header.kernelInfo.version[255], 'k');
    EXPECT_EQ(header.fsInfo.version[0], 'r');
  }
}

}  // namespace
