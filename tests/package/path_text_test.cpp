#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/path_helpers.h"
#include "package/path_text.h"
#include "platform/program_path.h"
#include "platform/text_rules.h"

// One table per helper, run with the Windows rules (backslash, GBK lead bytes) and the POSIX
// rules (slash, UTF-8) on both builds. GBK characters whose second byte is 0x5C, the value
// of a backslash: 乗 81 5C, 俓 82 5C, 淺 9C 5C, 琝 AC 5C.

namespace {

const platform::TextRules kWindows = platform::WindowsGbkRules();
const platform::TextRules kPosix = platform::PosixUtf8Rules();

struct ReplaceCase {
  const char* text;
  const char* oldText;
  const char* newText;
  int windowsCount;
  const char* windowsResult;
  int posixCount;
  const char* posixResult;
};

TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlap) {
  const ReplaceCase cases[] = {
      {"aaa", "aa", "b", 1, "ba", 1, "ba"},
      {"abc", "", "x", 0, "abc", 0, "abc"},
      {"aa", "a", "aa", 2, "aaaa", 2, "aaaa"},  // inserted text is not searched again
      {"abab", "ab", "a", 2, "aa", 2, "aa"},
      {"x-y-z", "-", "", 2, "xyz", 2, "xyz"},
      {"abc", "abcd", "x", 0, "abc", 0, "abc"},
      {"C:\\T\\1\\cust\\a.bmp", "C:\\T\\1\\", "", 1, "cust\\a.bmp", 1, "cust\\a.bmp"},
      // A second byte 0x5C is never a backslash under GBK; under UTF-8 no such character
      // exists, so the bytes are taken one by one.
      {"\x81\x5C\\x", "\\", "/", 1, "\x81\x5C/x", 2, "\x81//x"},
      {"\x9C\x5C\x5C\x5C", "\\\\", "\\", 1, "\x9C\x5C\\", 1, "\x9C\\\\"},
      {"\xAC\x5C", "\x5C", "/", 0, "\xAC\x5C", 1, "\xAC/"},
      // A match must end on a boundary too: 0x81 alone is not the first half of 乗.
      {"\x81\x5C" "A", "\x81", "?", 0, "\x81\x5C" "A", 1, "?\x5C" "A"},
      // A cut-off lead byte at the end is a character of its own.
      {"a\\\x82", "\x82", "", 1, "a\\", 1, "a\\"},
  };
  for (const ReplaceCase& c : cases) {
    std::string windows = c.text;
    EXPECT_EQ(package::ReplaceAll(windows, c.oldText, c.newText, kWindows), c.windowsCount) << c.text;
    EXPECT_EQ(windows, c.windowsResult) << c.text;
    std::string posix = c.text;
    EXPECT_EQ(package::ReplaceAll(posix, c.oldText, c.newText, kPosix), c.posixCount) << c.text;
    EXPECT_EQ(posix, c.posixResult) << c.text;
  }
}

struct PathCase {
  const char* path;
  const char* windows;
  const char* posix;
};

TEST(NormalizePath, TurnsSlashesAndCollapsesPairsOfSeparators) {
  const PathCase cases[] = {
      {"C:/a//b", "C:\\a\\b", "C:/a/b"},
      {"C:\\Temp\\/20200403094123/", "C:\\Temp\\20200403094123\\", "C:\\Temp\\/20200403094123/"},
      {"a\\\\\\b", "a\\\\b", "a\\\\\\b"},          // three give two
      {"a\\\\\\\\b", "a\\\\b", "a\\\\\\\\b"},      // four give two
      {"a///b", "a\\\\b", "a//b"},
      {"/tmp//x/", "\\tmp\\x\\", "/tmp/x/"},
      {"C:\\Tools\\tool.exe", "C:\\Tools\\tool.exe", "C:\\Tools\\tool.exe"},
      {"", "", ""},
      // 俓 then a real separator: the pair is not two backslashes.
      {"D:\\\x82\x5C\\x", "D:\\\x82\x5C\\x", "D:\\\x82\x5C\\x"},
      {"D:/\x81\x5C/x", "D:\\\x81\x5C\\x", "D:/\x81\x5C/x"},
  };
  for (const PathCase& c : cases) {
    std::string windows = c.path;
    package::NormalizePath(windows, kWindows);
    EXPECT_EQ(windows, c.windows) << c.path;
    std::string posix = c.path;
    package::NormalizePath(posix, kPosix);
    EXPECT_EQ(posix, c.posix) << c.path;
  }
}

TEST(FolderOfFile, KeepsDriveAndDirectoryUpToTheLastSeparator) {
  const PathCase cases[] = {
      {"D:\\Tools\\Pack\\tool.exe", "D:\\Tools\\Pack\\", ""},
      {"D:\\tool.exe", "D:\\", ""},
      {"D:tool.exe", "D:", ""},
      {"/usr/lib/tarnwick/tarnwick", "", "/usr/lib/tarnwick/"},
      {"/tarnwick", "", "/"},
      {"/a\\b/tool", "/a\\", "/a\\b/"},
      // 乗.exe: its second byte is not the last backslash.
      {"D:\\Tools\\\x81\x5C.exe", "D:\\Tools\\", ""},
      {"D:\\\x9C\x5C\\tool.exe", "D:\\\x9C\x5C\\", ""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(package::FolderOfFile(c.path, kWindows), c.windows) << c.path;
    EXPECT_EQ(package::FolderOfFile(c.path, kPosix), c.posix) << c.path;
  }
}

TEST(GetModuleDir, IsTheRunningProgramsFolderWithItsSeparator) {
  const std::string folder = package::GetModuleDir();
  const std::string program = platform::ProgramPath();
  const char separator = platform::NativeRules().separator;
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), separator);
  ASSERT_EQ(program.compare(0, folder.size(), folder), 0) << program;
  EXPECT_EQ(program.find(separator, folder.size()), std::string::npos) << program;
}

struct ChainCase {
  const char* path;
  std::vector<std::string> windows;
  std::vector<std::string> posix;
};

TEST(FolderChainSteps, TriesEachFolderAlongThePathThenThePath) {
  const ChainCase cases[] = {
      {"C:\\Temp\\20200403094123\\cust",
       {"C:", "C:\\Temp", "C:\\Temp\\20200403094123", "C:\\Temp\\20200403094123\\cust"},
       {"C:\\Temp\\20200403094123\\cust"}},
      {"C:/Temp//1/cust/",
       {"C:", "C:\\Temp", "C:\\Temp\\1", "C:\\Temp\\1\\cust", "C:\\Temp\\1\\cust\\"},
       {"C:", "C:/Temp", "C:/Temp/1", "C:/Temp/1/cust", "C:/Temp/1/cust/"}},
      {"cust", {"cust"}, {"cust"}},
      {"\\Temp\\cust", {"\\Temp\\cust"}, {"\\Temp\\cust"}},
      {"/tmp/tarnwick-0/20200403094123/cust",
       {"\\tmp\\tarnwick-0\\20200403094123\\cust"},
       {"/tmp", "/tmp/tarnwick-0", "/tmp/tarnwick-0/20200403094123",
        "/tmp/tarnwick-0/20200403094123/cust"}},
      {"/", {"\\"}, {"/"}},
      {"C:\\\x82\x5C\\x", {"C:", "C:\\\x82\x5C", "C:\\\x82\x5C\\x"}, {"C:\\\x82\x5C\\x"}},
  };
  for (const ChainCase& c : cases) {
    EXPECT_EQ(package::FolderChainSteps(c.path, kWindows), c.windows) << c.path;
    EXPECT_EQ(package::FolderChainSteps(c.path, kPosix), c.posix) << c.path;
  }
}

}  // namespace
