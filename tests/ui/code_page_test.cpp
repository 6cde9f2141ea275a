// The window tests run once under the Chinese code page and once under another one; this
// makes sure each run is the one it claims to be, or the second run would prove nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(CodePageTest, RunsUnderTheCodePageItWasStartedFor) {
  const char* expected = std::getenv("TARNWICK_EXPECTED_CODE_PAGE");
  EXPECT_EQ(std::to_string(GetACP()), expected != nullptr ? expected : "936");
}

}  // namespace
