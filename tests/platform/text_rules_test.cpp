#include <gtest/gtest.h>

#include "platform/text_rules.h"

namespace {

TEST(TextRules, GbkLeadBytesAreTheDoubleByteRange) {
  const platform::TextRules gbk = platform::WindowsGbkRules();
  EXPECT_EQ(gbk.separator, '\\');
  struct Case { unsigned char byte; bool lead; };
  for (const Case c : {Case{0x00, false}, Case{0x5C, false}, Case{0x80, false}, Case{0x81, true},
                       Case{0xC1, true}, Case{0xFE, true}, Case{0xFF, false}}) {
    EXPECT_EQ(gbk.isLeadByte(c.byte), c.lead) << int{c.byte};
  }
  const platform::TextRules utf8 = platform::PosixUtf8Rules();
  EXPECT_EQ(utf8.separator, '/');
  EXPECT_FALSE(utf8.isLeadByte(0xE4));
}

}  // namespace
