#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/temp_dir.h"
#include "platform/text_rules.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

bool IsWindowsBuild() { return platform::NativeRules().separator == '\\'; }

TEST(TempDirectory, IsAnExistingFolderEndingInTheSeparator) {
  std::string folder;
  ASSERT_TRUE(platform::TempDirectory(folder));
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), platform::NativeRules().separator);
  platform::FileStatus status;
  // Windows' status call refuses a folder name with its trailing separator.
  ASSERT_TRUE(platform::StatPath(folder.substr(0, folder.size() - 1), status));
  EXPECT_TRUE(status.isFolder);
  std::string again;
  ASSERT_TRUE(platform::TempDirectory(again));
  EXPECT_EQ(folder, again);
}

// Points TMPDIR at a folder of the test's own for the lifetime of the object.
class TmpDirOverride {
 public:
  explicit TmpDirOverride(const std::string& folder) {
    const char* old = std::getenv("TMPDIR");
    saved_ = old != nullptr ? "TMPDIR=" + std::string(old) : "TMPDIR=";
    Set("TMPDIR=" + folder);
  }
  ~TmpDirOverride() { Set(saved_); }

 private:
  static void Set(const std::string& assignment) {
    static std::string storage[2];  // putenv keeps the pointer
    static int next = 0;
    storage[next] = assignment;
    putenv(storage[next].data());
    next = 1 - next;
  }
  std::string saved_;
};

TEST(TempDirectoryPosix, IsAPrivateFolderOfTheUser) {
  if (IsWindowsBuild()) GTEST_SKIP() << "Windows gives its own per-user folder";
  testing_support::TempFolder root;
  TmpDirOverride tmpdir(root.Path());
  std::string folder;
  ASSERT_TRUE(platform::TempDirectory(folder));
  const fs::path made = fs::path(folder).parent_path();
  EXPECT_EQ(made.parent_path(), fs::path(root.Path()));
  EXPECT_EQ(made.filename().string().rfind("tarnwick-", 0), 0u) << folder;
  EXPECT_EQ(fs::symlink_status(made).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(TempDirectoryPosix, RefusesALinkOrAnOpenFolderPlantedUnderItsName) {
  if (IsWindowsBuild()) GTEST_SKIP() << "Windows gives its own per-user folder";
  testing_support::TempFolder root;
  std::string name;
  {
    TmpDirOverride tmpdir(root.Path());
    std::string folder;
    ASSERT_TRUE(platform::TempDirectory(folder));
    name = fs::path(folder).parent_path().filename().string();
  }
  const fs::path base(root.Path());
  fs::create_directories(base / "planted-link");
  fs::create_directories(base / "elsewhere");
  fs::create_directory_symlink(base / "elsewhere", base / "planted-link" / name);
  fs::create_directories(base / "planted-open" / name);
  fs::permissions(base / "planted-open" / name, fs::perms::all);
  for (const char* plant : {"planted-link", "planted-open"}) {
    TmpDirOverride tmpdir(root / plant);
    std::string folder;
    EXPECT_FALSE(platform::TempDirectory(folder)) << plant;
  }
}

}  // namespace
