/*
 * Runs one table of type letter, stored value and written name through both RenderValue overloads
 * and expects the same text from each.
 */
#include "template/render.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace ormi {
namespace {

TEST(RenderValueTest, ByTypeLetter) {
  // Halves round away from zero: under M, 1234,5 gives 1.235 and -1234,5 gives -1.235, while
  // 1234,49 drops to 1.234. Type letters are case-sensitive, so 'm' gives empty text.
  struct {
    char16_t type;
    std::u16string value;
    std::u16string written;
    std::u16string expected;
  } cases[] = {
      {u'M', u"1234,5", u"X", u"1.235"},
      {u'M', u"-1234,5", u"X", u"-1.235"},
      {u'M', u"1234,49", u"X", u"1.234"},
      {u'M', u"0,4", u"X", u"0"},
      {u'M', u"2,5", u"X", u"3"},
      {u'M', u"1500", u"SALDO-", u"-1.500"},
      {u'M', u"-1500", u"saldo-", u"1.500"},
      {u'M', u"0", u"X-", u"0"},
      {u'D', u"1234,565", u"X", u"1.234,57"},
      {u'D', u"1234,567", u"X", u"1.234,57"},
      {u'D', u"1234,5", u"X", u"1.234,50"},
      {u'D', u"0,5", u"X", u"0,50"},
      {u'D', u"0,5", u"X-", u"-0,50"},
      {u'N', u"1234,50", u"X", u"1234,5"},
      {u'N', u"1.234,50", u"X-", u"-1234,5"},
      {u'C', u"1500", u"SALDO-", u"1500"},
      {u'C', u"  testo & altro ", u"X", u"  testo & altro "},
      {u'X', u"1500", u"X", u""},
      {u' ', u"1500", u"X", u""},
      {u'm', u"1500", u"X", u""},
      // Values that are not numbers: the leading number, or 0.
      {u'M', u"", u"X", u"0"},
      {u'D', u"", u"X", u"0,00"},
      {u'N', u"", u"X", u"0"},
      {u'M', u"abc", u"X", u"0"},
      {u'D', u"12,5 euro", u"X", u"12,50"},
      {u'N', u"3,25abc", u"X", u"3,25"},
      {u'D', u"1,234,56", u"X", u"1,23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.type)) + " " + Utf8FromUtf16(c.value) + " " +
                 Utf8FromUtf16(c.written));
    // The variable's own name stays X in every case; the sign change comes from the written name,
    // as when SALDO- turns 1500 into -1.500.
    Variable v{u"X", 0, c.type, c.value};
    EXPECT_EQ(RenderValue(v, c.written), c.expected);
    // The flag is worked out here from the final '-', so this overload is checked without the name
    // parsing.
    EXPECT_EQ(RenderValue(v, c.written.ends_with(u'-')), c.expected);
  }
}

}  // namespace
}  // namespace ormi
