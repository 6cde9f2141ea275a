#include "ui/win/filter_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Zeros(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'~') c = L'\0';
  }
  return text;
}

TEST(FilterListTest, BarsBecomeTheZerosThatSeparateAndEndTheList) {
  struct Case {
    const wchar_t* filter;
    std::wstring list;  // "~" stands for a zero
  };
  const Case cases[] = {
      {L"LOGO(*.jpg)|*.jpg||", Zeros(L"LOGO(*.jpg)~*.jpg~~")},
      {L" \u56FA\u4EF6(*.bin)|*.bin||", Zeros(L" \u56FA\u4EF6(*.bin)~*.bin~~")},
      {L"A|*.a|B|*.b||", Zeros(L"A~*.a~B~*.b~~")},
      {L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win::FilterList(c.filter), c.list) << static_cast<int>(c.list.size());
  }
}

TEST(FilterListTest, ChineseCharactersThatHoldABarByteStayWhole) {
  // U+4E85 is 0x81 0x7C in GBK, a bar as its second byte; U+4E7C has 0x7C as the low byte
  // of its UTF-16 unit. Neither may split the description.
  const std::wstring filter = L"\u4E85\u4E7C(*.bmp)|*.bmp||";
  EXPECT_EQ(win::FilterList(filter), Zeros(L"\u4E85\u4E7C(*.bmp)~*.bmp~~"));
}

}  // namespace
