// Folder-tree deletion on POSIX: trees deeper than a full path may be, and entries swapped for
// links while the deletion runs. Both need descriptors and links that only POSIX offers here.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "package/path_helpers.h"
#include "platform/file_system.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs on every unlink and unlinkat of this program while set, before the real call.
std::function<void(const char* path)>& UnlinkWatch() {
  static std::function<void(const char*)> watch;
  return watch;
}

void Watch(const char* path) {
  if (UnlinkWatch()) UnlinkWatch()(path);
}

}  // namespace

// The program's own definitions come before the C library's, so the deletion's calls arrive
// here; the watch gets to change the tree at a known moment of the deletion.
extern "C" int unlinkat(int folder, const char* path, int flags) noexcept {
  using Real = int (*)(int, const char*, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "unlinkat"));
  Watch(path);
  return real(folder, path, flags);
}

extern "C" int unlink(const char* path) noexcept {
  using Real = int (*)(const char*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "unlink"));
  Watch(path);
  return real(path);
}

namespace {

using testing_support::TempFolder;
using testing_support::WriteText;

std::string BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

// work/a/f and work/b/g: both folders are listed as folders before either is visited. When
// the first of f and g goes, the other folder is moved out of the tree and a link to a folder
// outside takes its place.
TEST(DeleteFolderTreePosix, AFolderSwappedForALinkAfterListingIsNotFollowed_Posix) {
  TempFolder temp;
  const std::string outside = temp / "outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  const std::string precious = outside + "/precious.txt";
  WriteText(precious, "keep me");
  const std::string work = temp / "work";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  for (const char* inner : {"a", "b"}) ASSERT_EQ(mkdir((work + "/" + inner).c_str(), 0700), 0);
  WriteText(work + "/a/f", "f");
  WriteText(work + "/b/g", "g");

  bool swapped = false;
  UnlinkWatch() = [&](const char* path) {
    const std::string name = BaseName(path);
    if (swapped || (name != "f" && name != "g")) return;
    swapped = true;
    const std::string other = work + (name == "f" ? "/b" : "/a");
    rename(other.c_str(), (temp / "moved").c_str());
    symlink(outside.c_str(), other.c_str());
  };
  const int result = package::DeleteFolderTree(work);
  UnlinkWatch() = nullptr;

  ASSERT_TRUE(swapped);
  EXPECT_EQ(testing_support::ReadBytes(precious).size(), 7u) << "the link was followed";
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(platform::PathExists(work));
}

// Builds `levels` folders of long names below `root` through descriptors, a file at the
// bottom; the full path of the deepest entry is far beyond PATH_MAX.
void MakeDeepTree(const std::string& root, int levels, const std::string& name) {
  int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  for (int level = 0; level < levels; ++level) {
    ASSERT_EQ(mkdirat(folder, name.c_str(), 0700), 0) << level;
    const int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(folder);
    ASSERT_GE(next, 0) << level;
    folder = next;
  }
  const int file = openat(folder, "bottom.txt", O_WRONLY | O_CREAT, 0600);
  EXPECT_GE(file, 0);
  if (file >= 0) close(file);
  close(folder);
}

TEST(DeleteFolderTreePosix, RemovesATreeDeeperThanAFullPathMayBe_Posix) {
  TempFolder temp;
  const std::string work = temp / "deep";
  ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
  const std::string name(200, 'd');
  const int levels = PATH_MAX / static_cast<int>(name.size() + 1) + 5;
  MakeDeepTree(work, levels, name);
  ASSERT_GT(work.size() + static_cast<std::size_t>(levels) * (name.size() + 1),
            static_cast<std::size_t>(PATH_MAX));
  EXPECT_EQ(package::DeleteFolderTree(work), 1);
  EXPECT_FALSE(platform::PathExists(work));
}

}  // namespace
