#include "docx/paragraph_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/text.h"

namespace ormi::word::engine {
namespace {

std::string Print(pugi::xml_node node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// The paragraph's new text goes into one run formatted like the first run not
// deleted, placed after everything that stays. The first run itself holds the
// text when that comes out the same; where it cannot (attributes, something
// kept after it, no formatting of its own), a new run does.
TEST(ParagraphTextTest, SetParagraphTextKeepsPropertiesAndBookmarks) {
  struct Case {
    const char* paragraph;
    const char* text;
    const char* expected;
  } cases[] = {
      {"<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>old</w:t>"
       "<w:tab/></w:r><w:r><w:t>more</w:t></w:r></w:p>",
       "new",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
       "<w:t xml:space=\"preserve\">new</w:t></w:r></w:p>"},
      // A bookmark after the first run stays before the new text.
      {"<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>old</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>",
       "new",
       "<w:p><w:bookmarkEnd w:id=\"1\"/><w:r><w:rPr><w:b/></w:rPr>"
       "<w:t xml:space=\"preserve\">new</w:t></w:r></w:p>"},
      // The run's own attributes are not copied.
      {"<w:p><w:r w:rsidR=\"00AB\"><w:rPr><w:i/></w:rPr><w:t>old</w:t></w:r></w:p>", "new",
       "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">new</w:t></w:r></w:p>"},
      // Without properties of its own, the run takes the paragraph mark's,
      // less its revision marks.
      {"<w:p><w:pPr><w:rPr><w:ins w:id=\"2\" w:author=\"a\"/><w:u w:val=\"single\"/></w:rPr>"
       "</w:pPr><w:r><w:t>old</w:t></w:r></w:p>",
       "new",
       "<w:p><w:pPr><w:rPr><w:ins w:id=\"2\" w:author=\"a\"/><w:u w:val=\"single\"/></w:rPr>"
       "</w:pPr><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr>"
       "<w:t xml:space=\"preserve\">new</w:t></w:r></w:p>"},
      {"<w:p><w:r><w:t>old</w:t><w:br/></w:r></w:p>", "a\tb",
       "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t>"
       "</w:r></w:p>"},
      // Only the first properties of the run are kept, first in it.
      {"<w:p><w:r><w:t>old</w:t><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr></w:r></w:p>", "",
       "<w:p><w:r><w:rPr><w:b/></w:rPr></w:r></w:p>"},
      // Deleted runs and a hyperlink's run go; the first run not deleted
      // gives the formatting.
      {"<w:p><w:del w:id=\"3\" w:author=\"a\"><w:r><w:rPr><w:strike/></w:rPr><w:delText>x"
       "</w:delText></w:r></w:del><w:hyperlink r:id=\"rId1\"><w:r><w:rPr><w:color "
       "w:val=\"0000FF\"/></w:rPr><w:t>link</w:t></w:r></w:hyperlink></w:p>",
       "new",
       "<w:p><w:r><w:rPr><w:color w:val=\"0000FF\"/></w:rPr>"
       "<w:t xml:space=\"preserve\">new</w:t></w:r></w:p>"},
      {"<w:p><w:pPr/></w:p>", "\xC3\xA8 \xF0\x9F\x98\x80",
       "<w:p><w:pPr/><w:r><w:t xml:space=\"preserve\">\xC3\xA8 \xF0\x9F\x98\x80</w:t></w:r></w:p>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraph);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.paragraph));
    SetParagraphText(doc.first_child(), Utf16FromUtf8(c.text));
    EXPECT_EQ(Print(doc.first_child()), c.expected);
  }
}

}  // namespace
}  // namespace ormi::word::engine
