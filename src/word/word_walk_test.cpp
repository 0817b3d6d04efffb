#include "word/word_walk.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace ormi::word {
namespace {

TEST(ContainsCntInUpperCaseTest, AsInTheUpperCaseText) {
  struct {
    std::u16string_view text;
    bool expected;
  } cases[] = {
      {u"&CNTA&", true},
      {u"&cntA&", true},
      {u"riga &X& cNt", true},
      {u"&C&NT", false},
      {u"CN", false},
      {u"", false},
      {u"\u0108NT", false},  // a C with circumflex stays
                             // itself
      {u"C\u0143T", false},  // and so does an N with acute
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.text));
    EXPECT_EQ(ContainsCntInUpperCase(c.text), c.expected);
    EXPECT_EQ(ToUpper(c.text).find(u"CNT") != std::u16string::npos, c.expected);
  }
}

// The test folds case by one bit: it holds only while ToUpper turns no other
// code unit into 'C', 'N' or 'T'.
TEST(ContainsCntInUpperCaseTest, AgreesWithToUpperOnEveryCodeUnit) {
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const char16_t c = static_cast<char16_t>(u);
    for (char16_t letter : {u'C', u'N', u'T'}) {
      ASSERT_EQ(ToUpper(c) == letter, (c | 0x20) == (letter | 0x20)) << static_cast<int>(u);
    }
  }
}

}  // namespace
}  // namespace ormi::word
