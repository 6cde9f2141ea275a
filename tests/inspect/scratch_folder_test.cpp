#include "inspect/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_rules.h"

namespace {

// "乗" is 81 5C in code page 936: its second byte is a backslash's, and must not be taken for
// a separator that is already there.
TEST(JoinPath, AddsASeparatorOnlyWhenTheFolderDoesNotEndInOneUnderEitherRules) {
  struct Case {
    bool windows;
    const char* folder;
    const char* joined;
  };
  const Case cases[] = {
      {true, "C:\\dir", "C:\\dir\\x"},
      {true, "C:\\dir\\", "C:\\dir\\x"},
      {true, "C:\\dir/", "C:\\dir/x"},
      {true, "C:\\\x81\x5C", "C:\\\x81\x5C\\x"},
      {true, "C:\\\x81\x5C\\", "C:\\\x81\x5C\\x"},
      {true, "C:\\\x81\x5C\x81\x5C", "C:\\\x81\x5C\x81\x5C\\x"},
      {true, "", "x"},
      {false, "/tmp/dir", "/tmp/dir/x"},
      {false, "/tmp/dir/", "/tmp/dir/x"},
      {false, "/tmp/dir\\", "/tmp/dir\\/x"},
      {false, "/tmp/\xE4\xB9\x97", "/tmp/\xE4\xB9\x97/x"},
      {false, "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.windows ? "Windows: " : "POSIX: ") + c.folder);
    const platform::TextRules rules =
        c.windows ? platform::WindowsGbkRules() : platform::PosixUtf8Rules();
    EXPECT_EQ(inspect::JoinPath(c.folder, "x", rules), c.joined);
  }
}

}  // namespace
