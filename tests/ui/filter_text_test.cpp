#include "ui/win/filter_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::PosixUtf8Rules;
using platform::WindowsGbkRules;

std::string Zeros(std::string text) {
  for (char& c : text) {
    if (c == '~') c = '\0';
  }
  return text;
}

TEST(FilterListTest, BarsBecomeTheZerosThatSeparateAndEndTheList) {
  struct Case {
    const char* filter;
    std::string list;  // "~" stands for a zero byte
  };
  const Case cases[] = {
      {"LOGO(*.jpg)|*.jpg||", Zeros("LOGO(*.jpg)~*.jpg~~")},
      {" firmware(*.bin)|*.bin||", Zeros(" firmware(*.bin)~*.bin~~")},
      {"A|*.a|B|*.b||", Zeros("A~*.a~B~*.b~~")},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win::FilterList(c.filter, WindowsGbkRules()), c.list) << c.filter;
  }
}

TEST(FilterListTest, BarThatIsTheSecondByteOfAChineseCharacterStays) {
  // 0x81 0x7C is one GBK character whose second byte is a bar.
  const std::string filter = "\x81\x7C(*.bmp)|*.bmp||";
  EXPECT_EQ(win::FilterList(filter, WindowsGbkRules()), Zeros("\x81\x7C(*.bmp)~*.bmp~~"));
  // Read as single bytes, the same bar would split the description.
  EXPECT_EQ(win::FilterList(filter, PosixUtf8Rules()), Zeros("\x81~(*.bmp)~*.bmp~~"));
}

}  // namespace
