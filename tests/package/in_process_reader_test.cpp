#include "package/in_process_reader.h"

#include <gtest/gtest.h>

#include "package/byte_file.h"
#include "tests/package/seven_zip_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::FixtureArchive;
using testing_support::MakeSevenZip;

FixtureArchive Package() {
  FixtureArchive archive;
  archive.entries = {{u"cust", "", true, 0x10, std::nullopt},
                     {u"cust/currentconfig.xml", "<config/>", false, std::nullopt, std::nullopt},
                     {u"cust/specific.xml", "<specific/>", false, std::nullopt, std::nullopt}};
  return archive;
}

TEST(InProcessReader, TestEntriesNamesTheEntryThatFails) {
  testing_support::TempFolder folder;
  const std::string good = folder / "good.7z";
  const std::string bad = folder / "bad.7z";
  FixtureArchive broken = Package();
  broken.entries[2].crc = 0xDEADBEEF;
  ASSERT_TRUE(package::WriteByteFile(good, MakeSevenZip(Package())));
  ASSERT_TRUE(package::WriteByteFile(bad, MakeSevenZip(broken)));

  package::InProcessReader reader;
  std::string entry;
  std::string error;
  EXPECT_TRUE(reader.TestEntries(good, entry, error)) << error;
  EXPECT_FALSE(reader.TestEntries(bad, entry, error));
  EXPECT_EQ(entry, "cust/specific.xml");
  EXPECT_NE(error.find("CRC recorded DEADBEEF"), std::string::npos) << error;
  // The entries before it read as they are.
  std::string bytes;
  EXPECT_TRUE(reader.ReadEntry(bad, "cust/currentconfig.xml", bytes, error)) << error;
  EXPECT_EQ(bytes, "<config/>");
}

TEST(InProcessReader, ListingTellsAnArchiveItRefusesFromAFileItCannotRead) {
  testing_support::TempFolder folder;
  FixtureArchive crowded;
  for (int i = 0; i < 2000; ++i) {
    crowded.entries.push_back({u"cust/" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                   std::u16string(static_cast<std::size_t>(i / 26 + 1), u'x'),
                               "", false, std::nullopt, std::nullopt});
  }
  const std::string path = folder / "crowded.7z";
  ASSERT_TRUE(package::WriteByteFile(path, MakeSevenZip(crowded)));
  package::InProcessReader reader;
  const package::ArchiveListing refused = reader.List(path);
  EXPECT_EQ(refused.status, package::ArchiveListing::Status::NotAnArchive);
  EXPECT_NE(refused.error.find("2000 entries"), std::string::npos) << refused.error;
  const package::ArchiveListing missing = reader.List(folder / "missing.7z");
  EXPECT_EQ(missing.status, package::ArchiveListing::Status::ToolFailed);
}

}  // namespace
