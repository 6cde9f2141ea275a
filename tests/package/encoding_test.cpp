#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts written in UTF-8 here reach ToGbk in the system code page, as the dialog gives them:
// unchanged on POSIX, GBK on a Chinese Windows. Either way the result is the same GBK bytes.
struct GbkCase {
  const char* utf8;
  const char* gbk;
};

TEST(ToGbk, GivesTheGbkBytesOfSystemText) {
  const GbkCase cases[] = {
      {"TW-N3208", "TW-N3208"},
      {"", ""},
      {"录像机七号", "\xC2\xBC\xCF\xF1\xBB\xFA\xC6\xDF\xBA\xC5"},
      // Second bytes equal to a backslash stay what they are.
      {"乗俓淺琝", "\x81\x5C\x82\x5C\x9C\x5C\xAC\x5C"},
      {"型-A\t&", "\xD0\xCD-A\t&"},
  };
  for (const GbkCase& c : cases) {
    std::string gbk;
    ASSERT_TRUE(platform::ToGbk(platform::FromUtf8(c.utf8), gbk)) << c.utf8;
    EXPECT_EQ(gbk, c.gbk) << c.utf8;
  }
}

TEST(ToGbk, RefusesACutOffCharacter) {
  // 0x81 alone: a lead byte without its second byte in GBK, a stray byte in UTF-8.
  std::string gbk;
  EXPECT_FALSE(platform::ToGbk("A\x81", gbk));
}

TEST(ToGbk, RefusesACharacterGbkLacksInsteadOfReplacingIt) {
  if (platform::SystemCodePage() == 936) {
    GTEST_SKIP() << "every character of the GBK code page has a GBK form";
  }
  for (const char* text : {"\xE0\xB8\x81", "A\xF0\x9F\x98\x80"}) {  // Thai ko kai, an emoji
    std::string gbk;
    EXPECT_FALSE(platform::ToGbk(text, gbk)) << text;
  }
}

TEST(FromUtf8, KeepsAsciiAndGivesChineseInTheSystemCodePage) {
  EXPECT_EQ(platform::FromUtf8("7z"), "7z");
  const std::string message = platform::FromUtf8("生成WEB 7z文件失败。");
  switch (platform::SystemCodePage()) {
    case 936:
      EXPECT_EQ(message, "\xC9\xFA\xB3\xC9WEB 7z\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\xA1\xA3");
      break;
    case 65001:
      EXPECT_EQ(message, "生成WEB 7z文件失败。");
      break;
    default:
      GTEST_SKIP() << "no Chinese in code page " << platform::SystemCodePage();
  }
}

}  // namespace
