#include "platform/text.h"

#include <gtest/gtest.h>

namespace ormi {
namespace {

TEST(Utf8Conversion, AsciiAccentsAndCharactersOutsideTheBasicPlane) {
  struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"Via Roma 12", u"Via Roma 12"},
      {"Citt\xC3\xA0", u"Citt\u00E0"},
      {"\xE2\x82\xAC 10 e poi altro", u"\u20AC 10 e poi altro"},
      {"ab\xF0\x9F\x98\x80" "cd", u"ab\U0001F600cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
  }
}

TEST(Utf8Conversion, DamagedInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf16FromUtf8("ab\xC3"), u"ab\uFFFD");
  EXPECT_EQ(Utf16FromUtf8("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(u"x") + char16_t{0xD800}), "x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ormi
