/*
 * Checks that UTF-16 text prints as readable UTF-8 with escapes, through GoogleTest's own
 * PrintToString, the way failure messages do.
 */
#include "platform/test_printing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ormi {
namespace {

TEST(TestPrintingTest, UnicodeTextShowsAsItselfAndControlsEscaped) {
  struct {
    std::u16string text;
    std::string shown;
  } cases[] = {
      {u"Città €", "u\"Città €\""},
      {u"riga\r\nseguente\t\a", "u\"riga\\r\\nseguente\\t\\a\""},
      {u"\"&CLIENTE&\" \\", "u\"\\\"&CLIENTE&\\\" \\\\\""},
      {u"\x1E\x1F\x0E", "u\"\\x1E\\x1F\\xE\""},
      {u"\U0001F600", "u\"\xF0\x9F\x98\x80\""},
      {std::u16string(1, u'\xD800') + u"x", "u\"\\xD800x\""},
      {u"", "u\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(::testing::PrintToString(c.text), c.shown);
    // The view has a printer specialization of its own, so it is checked apart from the string.
    EXPECT_EQ(::testing::PrintToString(std::u16string_view(c.text)), c.shown);
  }
  // Elements of a container reach the same printer.
  EXPECT_EQ(::testing::PrintToString(std::vector<std::u16string>{u"è", u"é"}),
            "{ u\"è\", u\"é\" }");
}

}  // namespace
}  // namespace ormi
