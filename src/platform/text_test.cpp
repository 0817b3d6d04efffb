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
      {"ab\xF0\x9F\x98\x80"
       "cd",
       u"ab\U0001F600cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf16FromUtf8(c.utf8), c.utf16);
    EXPECT_EQ(Utf8FromUtf16(c.utf16), c.utf8);
  }
}

// Plain ASCII is widened sixteen bytes at a time: a character of two, three
// or four bytes, or a damaged byte, at every place within and across those
// blocks, and appending after text already there, give what they give alone.
TEST(Utf8Conversion, AsciiBlocksAroundOtherCharacters) {
  const struct {
    const char* utf8;
    std::u16string_view utf16;
  } others[] = {{"\xC3\xA0", u"\u00E0"},
                {"\xE2\x82\xAC", u"\u20AC"},
                {"\xF0\x9F\x98\x80", u"\U0001F600"},
                {"\xFF", u"\uFFFD"}};
  for (const auto& other : others) {
    for (std::size_t before = 0; before <= 40; ++before) {
      SCOPED_TRACE(testing::Message() << other.utf8 << " after " << before);
      const std::string utf8 = std::string(before, 'a') + other.utf8 + std::string(17, 'b');
      const std::u16string utf16 =
          std::u16string(before, u'a') + std::u16string(other.utf16) + std::u16string(17, u'b');
      EXPECT_EQ(Utf16FromUtf8(utf8), utf16);
      std::u16string appended = u"xyz";
      AppendUtf16FromUtf8(appended, utf8);
      EXPECT_EQ(appended, u"xyz" + utf16);
      EXPECT_EQ(Utf16FromUtf8(std::string(before, 'c')), std::u16string(before, u'c'));
    }
  }
}

TEST(Utf8Conversion, DamagedInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf16FromUtf8("ab\xC3"), u"ab\uFFFD");
  EXPECT_EQ(Utf16FromUtf8("a\xFF"
                          "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8FromUtf16(std::u16string(u"x") + char16_t{0xD800}), "x\xEF\xBF\xBD");
}

// Searches answer as std::u16string_view::find does, for the unit or text at
// every place within and across blocks of eight, from every start, for units
// whose bytes are alike or have the sign bit set.
TEST(TextSearch, FindsWhatStringViewFinds) {
  for (char16_t unit : {u'&', char16_t{0}, char16_t{0x8026}, char16_t{0xFFFF}}) {
    for (std::size_t length = 0; length <= 40; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        // `unit` at `at` (none when at == length), its bytes' twin elsewhere.
        std::u16string text(length, static_cast<char16_t>(unit ^ 0x0100));
        if (at < length) text[at] = unit;
        if (at + 3 < length) text[at + 3] = unit;
        const std::u16string_view view = text;
        for (std::size_t from = 0; from <= length + 1; ++from) {
          SCOPED_TRACE(::testing::Message()
                       << static_cast<int>(unit) << " " << length << " " << at << " " << from);
          ASSERT_EQ(FindUnit(view, unit, from), view.find(unit, from));
          for (std::u16string_view what :
               {std::u16string_view(), view.substr(at, 1), view.substr(at, 4), view.substr(0, 9)}) {
            ASSERT_EQ(FindText(view, what, from), view.find(what, from));
          }
        }
      }
    }
  }
  EXPECT_EQ(FindText(u"ab&A&cd &A& x", u"&A&", 3), 8u);
  EXPECT_EQ(FindText(u"&A", u"&A&"), std::u16string_view::npos);
}

}  // namespace
}  // namespace ormi
