/*
 * Checks the text that paragraphs, cells and text boxes report after a document is opened. Both
 * tests build a small package with MakeDocx, write it to a temporary folder and open it through
 * Application, then compare the reported text with its marks included. The first runs a table of
 * one-paragraph bodies; the second uses a single body with a text box and a table, and goes from a
 * paragraph's range to its table and cells.
 */
#include <gtest/gtest.h>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"

namespace ormi::word {
namespace {

using engine::testing::MakeDocx;
using engine::testing::TempDir;

std::u16string U(const std::string& s) { return Utf16FromUtf8(s); }

// Drains a fresh cursor. The marks are kept, so an empty paragraph yields "\r" and not an empty
// string.
std::vector<std::u16string> ParagraphTexts(Document& doc) {
  std::vector<std::u16string> out;
  ParagraphCursor cursor = doc.Paragraphs();
  while (std::optional<Paragraph> p = cursor.Next()) out.push_back(p->GetRange().Text());
  return out;
}

TEST(TextTest, ParagraphTextAsWordShowsIt) {
  struct Case {
    const char* body;
    std::u16string expected;
  } cases[] = {
      {"<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t xml:space=\"preserve\"> world</w:t></w:r></w:p>",
       u"Hello world\r"},
      {"<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r></w:p>", u"a\tb\vc\r"},
      {"<w:p><w:r><w:t>x</w:t><w:br w:type=\"page\"/></w:r></w:p>", u"x\f\r"},
      // Field code hidden, result shown.
      {"<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE "
       "</w:instrText></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
       "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>!</w:t></w:r></w:p>",
       u"7!\r"},
      {"<w:p><w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>3</w:t></w:r></w:fldSimple></w:p>",
       u"3\r"},
      // Tracked changes: insertions shown, deletions not.
      {"<w:p><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>new</w:t></w:r></w:ins>"
       "<w:del w:id=\"2\" w:author=\"a\"><w:r><w:delText>old</w:delText></w:r></w:del></w:p>",
       u"new\r"},
      {"<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
       "<w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"0\" "
       "w:name=\"b\"/><w:r><w:t>x</w:t></w:r></w:p>",
       u"linkx\r"},
      {"<w:p/>", u"\r"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // The cases share their assertions, so the body is added to a failure message to tell which
    // one failed.
    SCOPED_TRACE(c.body);
    Application app;
    Document doc = app.Open(U(dir.Write("t.docx", MakeDocx(c.body))));
    std::vector<std::u16string> texts = ParagraphTexts(doc);
    // Stops the test before texts[0] is read, which would be out of range had no paragraph come
    // back.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], c.expected);
  }
}

TEST(TextTest, TablesTextBoxesAndRanges) {
  const std::string body =
      "<w:p><w:r><w:t>before</w:t></w:r><w:r><w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"t\"/>"
      "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>in "
      "box</w:t></w:r></w:p>"
      "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></"
      "w:r></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A</w:t></w:r></w:p><w:p><w:r><w:t>B</w:t></w:r></w:p></"
      "w:tc>"
      "<w:tc><w:p><w:r><w:t>C</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
  TempDir dir;
  Application app;
  Document doc = app.Open(U(dir.Write("t.docx", MakeDocx(body))));
  // "in box" is absent, as the main text's paragraphs leave out those of text boxes. "A" and "B"
  // share a cell, and the end-of-cell mark comes after the last of them only.
  EXPECT_EQ(ParagraphTexts(doc),
            (std::vector<std::u16string>{u"before\r", u"A\r", u"B\r\a", u"C\r\a", u"\r"}));
  ParagraphCursor cursor = doc.Paragraphs();
  // Passes over "before", so the next paragraph is "A" in the first cell.
  cursor.Next();
  Range in_cell = cursor.Next()->GetRange();
  EXPECT_TRUE(in_cell.Information(kWithInTable));
  EXPECT_EQ(in_cell.Tables(1).GetCell(1, 1).GetRange().Text(), u"A\rB\r\a");
  EXPECT_EQ(in_cell.Tables(1).GetCell(1, 2).GetRange().Text(), u"C\r\a");
  // The table has a single row, so row 2 does not exist.
  EXPECT_THROW(in_cell.Tables(1).GetCell(2, 1), WordError);
  // Shapes(1) throws when there is no shape, so the count is asserted first.
  ASSERT_EQ(doc.ShapeCount(), 1);
  EXPECT_EQ(doc.Shapes(1).Type(), kShapeTextBox);
  EXPECT_EQ(doc.Shapes(1).TextFrameTextRange().Text(), u"in box\r");
}

}  // namespace
}  // namespace ormi::word
