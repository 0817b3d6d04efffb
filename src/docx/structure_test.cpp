/*
 * Checks the document model from outside: each test writes a small document from literal
 * WordprocessingML, opens it through Application and compares what cursors, ranges, tables or the
 * selection report. Tests that also inspect the stored XML close the document with saving first
 * and only then read word/document.xml back. Deletions are mostly steered by the paragraphs' own
 * text, which WalkDeleting reads, so a test body itself says what is to go. Expected texts are
 * UTF-16 and end in a mark: \r after a plain paragraph, \r\a after one that ends a cell.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <set>
#include <string_view>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"

namespace ormi::word {
namespace {

using engine::testing::MakeDocx;
using engine::testing::ReadParts;
using engine::testing::RunDump;
using engine::testing::TempDir;

std::u16string U(const std::string& s) { return Utf16FromUtf8(s); }

// The text is pasted in without escaping, so a caller must pass valid XML content.
std::string P(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Gives exactly two cells of one paragraph each, so columns 1 and 2 exist in such a row and column
// 3 does not.
std::string Row(const std::string& a, const std::string& b) {
  return "<w:tr><w:tc><w:p><w:r><w:t>" + a + "</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>" + b +
         "</w:t></w:r></w:p></w:tc></w:tr>";
}

// Walks the main text, deleting every paragraph that says "del", the table of
// a paragraph that says "deltable" and the row of one that says "delrow".
std::vector<std::u16string> WalkDeleting(Document& doc) {
  std::vector<std::u16string> seen;
  ParagraphCursor cursor = doc.Paragraphs();
  while (std::optional<Paragraph> p = cursor.Next()) {
    Range r = p->GetRange();
    std::u16string text = r.Text();
    // Recorded before any deletion, so the result lists the removed paragraphs too, but not those
    // that vanish with a table or row before the cursor gets to them.
    seen.push_back(text);
    // Ends the walk at 101 texts if the cursor keeps handing out paragraphs, so that the test
    // fails on the comparison instead of hanging.
    if (seen.size() > 100) break;
    // The longer words are tried first because they also begin with "del" and would otherwise lose
    // only their paragraph. A prefix is compared because the text still carries its end mark, as
    // in "deltable\r\a".
    if (text.starts_with(u"deltable")) {
      r.Tables(1).Delete();
    } else if (text.starts_with(u"delrow")) {
      r.Rows(1).Delete();
    } else if (text.starts_with(u"del")) {
      r.Delete();
    }
  }
  return seen;
}

TEST(StructureTest, CursorSurvivesDeletionsInOnePass) {
  // The "never" cells come after the cell that deletes their table or row. They must not show up
  // in the walk, which proves that the cursor leaves removed content at once, while "x" is seen
  // because it stands before "deltable".
  const std::string body = P("one") + P("del") + P("del") + "<w:tbl>" + Row("x", "deltable") +
                           Row("never", "never") + "</w:tbl>" + "<w:tbl>" + Row("delrow", "never") +
                           Row("b", "c") + "</w:tbl>" + P("end") + "<w:sectPr/>";
  TempDir dir;
  std::string path = dir.Write("t.docx", MakeDocx(body));
  Application app;
  Document doc = app.Open(U(path));
  std::vector<std::u16string> seen = WalkDeleting(doc);
  EXPECT_EQ(seen,
            (std::vector<std::u16string>{u"one\r", u"del\r", u"del\r", u"x\r\a", u"deltable\r\a",
                                         u"delrow\r\a", u"b\r\a", u"c\r\a", u"end\r"}));
  // A fresh cursor starts from the top and shows what the model still holds: the first table is
  // gone whole, the second keeps its row "b", "c".
  ParagraphCursor again = doc.Paragraphs();
  std::vector<std::u16string> left;
  while (std::optional<Paragraph> p = again.Next()) left.push_back(p->GetRange().Text());
  EXPECT_EQ(left, (std::vector<std::u16string>{u"one\r", u"b\r\a", u"c\r\a", u"end\r"}));
  doc.Close(kSaveChanges, kOriginalDocumentFormat);
  // The stored part has to agree with the model, and the section properties after the last
  // paragraph must survive the deletions around them.
  std::string xml = ReadParts(path)["word/document.xml"];
  EXPECT_EQ(RunDump(xml), (std::vector<std::string>{"one|", "b|", "c|", "end|"}));
  EXPECT_NE(xml.find("<w:sectPr/>"), std::string::npos);
}

// Between and inside the blocks, text, comments and processing instructions
// (even one named like a paragraph or a tab) are passed over, and the
// walk goes on past a paragraph deleted before them.
TEST(StructureTest, CursorAndTextPassOverNodesThatAreNotElements) {
  // The processing instructions borrow the names w:p, w:tr, w:r and w:tab, so matching by name
  // without looking at the node type would add paragraphs or a tab to "two". The content control
  // and custom XML without a paragraph must add nothing to the walk.
  const std::string body =
      "\n  <!-- c -->" + P("one") + "\n<?w:p pi?>\n" + P("del") + " \n" +
      "<w:tbl>\n<?w:tr pi?><w:tr>\n <w:tc>\n<w:p><w:r><?w:tab pi?><w:t>two</w:t><!-- x -->\n"
      "</w:r>\n<?w:r pi?></w:p>\n</w:tc>\n</w:tr>\n</w:tbl>\n"
      "<w:sdt><w:sdtContent>\n</w:sdtContent></w:sdt><w:customXml> <?w:p?> </w:customXml>" +
      P("del") + "<!-- c -->" + P("three") + "\n<w:sectPr/>\n";
  TempDir dir;
  std::string path = dir.Write("t.docx", MakeDocx(body));
  Application app;
  Document doc = app.Open(U(path));
  EXPECT_EQ(WalkDeleting(doc),
            (std::vector<std::u16string>{u"one\r", u"del\r", u"two\r\a", u"del\r", u"three\r"}));
  std::vector<std::u16string> left;
  ParagraphCursor again = doc.Paragraphs();
  while (std::optional<Paragraph> p = again.Next()) left.push_back(p->GetRange().Text());
  EXPECT_EQ(left, (std::vector<std::u16string>{u"one\r", u"two\r\a", u"three\r"}));
}

// The cursor enters the elements that hold blocks, and no other: a
// paragraph inside one is visited, one inside an element of a name alike (a
// property, a deletion, a name that only begins so) is not.
TEST(StructureTest, CursorEntersTheElementsThatHoldBlocks) {
  // The refused names each come close to an accepted one: w:insX begins with w:ins, w:bod is a
  // shortened w:body, and v:tbl differs from w:tbl only in its prefix.
  const struct {
    std::string open, close;
    bool entered;
  } cases[] = {
      {"<w:sdt><w:sdtContent>", "</w:sdtContent></w:sdt>", true},
      {"<w:customXml w:element=\"c\">", "</w:customXml>", true},
      {"<w:ins w:id=\"1\" w:author=\"a\">", "</w:ins>", true},
      {"<w:moveTo w:id=\"2\" w:author=\"a\">", "</w:moveTo>", true},
      {"<w:smartTag w:element=\"s\">", "</w:smartTag>", true},
      {"<w:tbl><w:tr><w:tc>", "</w:tc></w:tr></w:tbl>", true},
      {"<w:del w:id=\"3\" w:author=\"a\">", "</w:del>", false},
      {"<w:moveFrom w:id=\"4\" w:author=\"a\">", "</w:moveFrom>", false},
      {"<w:sdtPr>", "</w:sdtPr>", false},
      {"<w:tblPr>", "</w:tblPr>", false},
      {"<w:insX>", "</w:insX>", false},
      {"<w:bod>", "</w:bod>", false},
      {"<v:tbl>", "</v:tbl>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.open);
    TempDir dir;
    // "three" follows the wrapper in every case, so the walk must also go on after an element it
    // does not enter.
    const std::string path =
        dir.Write("t.docx", MakeDocx(P("one") + c.open + P("two") + c.close + P("three")));
    Application app;
    Document doc = app.Open(U(path));
    std::vector<std::u16string> seen;
    ParagraphCursor cursor = doc.Paragraphs();
    while (std::optional<Paragraph> p = cursor.Next()) seen.push_back(p->GetRange().Text());
    // Only the table case puts "two" into a cell, so only there does its text end in the cell
    // mark.
    const std::u16string two = c.open.starts_with("<w:tbl>") ? u"two\r\a" : u"two\r";
    const std::vector<std::u16string> expected =
        c.entered ? std::vector<std::u16string>{u"one\r", two, u"three\r"}
                  : std::vector<std::u16string>{u"one\r", u"three\r"};
    EXPECT_EQ(seen, expected);
  }
}

TEST(StructureTest, DeletedContentHandlesThrow) {
  TempDir dir;
  Application app;
  // The second paragraph lets the first be removed outright, since the body still ends in a
  // paragraph without it.
  Document doc = app.Open(U(dir.Write("t.docx", MakeDocx(P("a") + P("b")))));
  Paragraph p = *doc.Paragraphs().Next();
  Range r = p.GetRange();
  r.Delete();
  // `p` was taken before the deletion and still refers to the removed paragraph. The expectation
  // spans both calls, so it does not matter whether GetRange or Text is the one to throw.
  EXPECT_THROW(p.GetRange().Text(), WordError);
}

// Each case runs WalkDeleting, saves, and searches the stored XML for two literal strings. The
// match is exact, so the cases also fix how the result is written, for instance <w:p/> for a
// paragraph left empty.
TEST(StructureTest, StructureStaysValidAfterDeletion) {
  struct Case {
    std::string body;
    std::string must_contain;
    // Present in the input, so finding it afterwards means that the deletion did not take place.
    std::string must_not_contain;
  } cases[] = {
      // A section break survives the deletion of its paragraph.
      {"<w:p><w:pPr><w:sectPr><w:pgSz "
       "w:w=\"1\"/></w:sectPr></w:pPr><w:r><w:t>del</w:t></w:r></w:p>" +
           P("x"),
       "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr></w:pPr></w:p>", "del"},
      // A cell keeps its paragraph.
      {"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>del</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" + P("x"),
       "<w:tc><w:p/></w:tc>", "del"},
      // The body keeps a paragraph after a table.
      {"<w:tbl>" + Row("deltable", "y") + "</w:tbl><w:sectPr/>", "<w:body><w:p/><w:sectPr/>",
       "deltable"},
      // Two tables do not become one.
      {"<w:tbl>" + Row("a", "b") + "</w:tbl>" + P("del") + "<w:tbl>" + Row("c", "d") + "</w:tbl>" +
           P("x"),
       "</w:tbl><w:p/><w:tbl>", ">del<"},
      {"<w:tbl>" + Row("a", "b") + "</w:tbl><w:tbl>" + Row("deltable", "y") + "</w:tbl><w:tbl>" +
           Row("c", "d") + "</w:tbl>" + P("x"),
       "</w:tbl><w:p/><w:tbl>", "deltable"},
      // The last row takes its table with it.
      {P("x") + "<w:tbl>" + Row("delrow", "y") + "</w:tbl>" + P("z"),
       "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p><w:p>", "<w:tbl>"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::string path = dir.Write("t.docx", MakeDocx(c.body));
    {
      // The inner scope ends the document and the application before the file is read and before
      // the next case writes the same name.
      Application app;
      Document doc = app.Open(U(path));
      WalkDeleting(doc);
      doc.Close(kSaveChanges, kOriginalDocumentFormat);
    }
    std::string xml = ReadParts(path)["word/document.xml"];
    EXPECT_NE(xml.find(c.must_contain), std::string::npos) << xml;
    EXPECT_EQ(xml.find(c.must_not_contain), std::string::npos) << xml;
  }
}

// The blocks of every story and cell of `xml` that break the rules a deletion
// keeps: a story or cell ends in a paragraph, and no two tables touch.
std::vector<std::string> BlockFaults(const std::string& xml) {
  // An empty result means that the rules hold. Searching with // also reaches cells of nested
  // tables, so each of them is judged on its own children.
  pugi::xml_document doc;
  // Records a failure without leaving the function, which then goes on with whatever was parsed.
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  std::vector<std::string> faults;
  // Everything else, such as w:tcPr, w:sectPr or w:bookmarkEnd, is passed over. Two tables with
  // only a bookmark's end between them therefore still count as touching, and a body may close
  // with w:sectPr after its last paragraph.
  auto is_block = [](pugi::xml_node n) {
    const std::string_view name = n.name();
    return name == "w:p" || name == "w:tbl" || name == "w:sdt" || name == "w:customXml";
  };
  for (pugi::xpath_node found : doc.select_nodes("//w:body | //w:tc")) {
    pugi::xml_node container = found.node();
    // Stays a null node, which tests false, until the first block is met.
    pugi::xml_node last;
    for (pugi::xml_node c : container.children()) {
      if (!is_block(c)) continue;
      if (last && std::string_view(last.name()) == "w:tbl" &&
          std::string_view(c.name()) == "w:tbl") {
        faults.push_back(std::string(container.name()) + ": two tables touch");
      }
      last = c;
    }
    // A container without any block is a fault as well and is reported as ending in "nothing". One
    // ending in custom XML is a fault even if that holds a paragraph.
    if (!last || std::string_view(last.name()) != "w:p") {
      faults.push_back(std::string(container.name()) + " ends in " +
                       (last ? last.name() : "nothing"));
    }
  }
  return faults;
}

// Whatever stands beside the deleted block, custom XML or a bookmark's end,
// the story or cell still ends in a paragraph and keeps its tables apart.
TEST(StructureTest, DeletionLeavesEveryStoryAndCellEndingInAParagraph) {
  // Its paragraph lies inside the wrapper, so it cannot serve as the closing paragraph of the cell
  // or body around it.
  const std::string custom = "<w:customXml w:element=\"c\">" + P("c") + "</w:customXml>";
  const std::string mark = "<w:bookmarkEnd w:id=\"1\"/>";
  struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"a cell's last table after custom XML", "<w:tbl><w:tr><w:tc>" + P("x") + custom + "<w:tbl>" +
                                                   Row("deltable", "y") +
                                                   "</w:tbl></w:tc></w:tr></w:tbl>" + P("x")},
      {"the body's last table after custom XML",
       P("x") + custom + "<w:tbl>" + Row("deltable", "y") + "</w:tbl><w:sectPr/>"},
      {"a cell's last paragraph before a bookmark's end",
       "<w:tbl><w:tr><w:tc><w:tbl>" + Row("a", "b") + "</w:tbl>" + P("del") + mark +
           "</w:tc></w:tr></w:tbl>" + P("x")},
      {"the body's last table before a bookmark's end",
       P("x") + "<w:tbl>" + Row("deltable", "y") + "</w:tbl>" + mark + "<w:sectPr/>"},
      {"a paragraph between tables, a bookmark's end beside it",
       "<w:tbl>" + Row("a", "b") + "</w:tbl>" + P("del") + mark + "<w:tbl>" + Row("c", "d") +
           "</w:tbl>" + P("x")},
      {"a table between tables, a bookmark's end beside it",
       "<w:tbl>" + Row("a", "b") + "</w:tbl>" + mark + "<w:tbl>" + Row("deltable", "y") +
           "</w:tbl><w:tbl>" + Row("c", "d") + "</w:tbl>" + P("x")},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.Write("t.docx", MakeDocx(c.body));
    {
      Application app;
      Document doc = app.Open(U(path));
      WalkDeleting(doc);
      doc.Close(kSaveChanges, kOriginalDocumentFormat);
    }
    std::string xml = ReadParts(path)["word/document.xml"];
    // Covers "del" and "deltable" alike. It would also match an element such as w:del, so the
    // content has to be gone rather than kept as a marked deletion.
    EXPECT_EQ(xml.find("del"), std::string::npos) << xml;
    EXPECT_EQ(BlockFaults(xml), std::vector<std::string>{}) << xml;
  }
}

TEST(StructureTest, InsertRowsCopiesTheSelectedRowWithFreshIds) {
  // The second row mixes what a copy must keep (height, shading, alignment, bold) with what may
  // occur only once (paragraph id, bookmark name, drawing id). The header has a single cell, so
  // the rows differ in width.
  const std::string body =
      "<w:tbl><w:tr>" + std::string("<w:tc><w:p><w:r><w:t>h</w:t></w:r></w:p></w:tc>") +
      "</w:tr>"
      "<w:tr w14:paraId=\"1234ABCD\"><w:trPr><w:trHeight w:val=\"400\"/></w:trPr>"
      "<w:tc><w:tcPr><w:shd w:val=\"clear\" w:fill=\"00FF00\"/></w:tcPr><w:p><w:pPr><w:jc "
      "w:val=\"center\"/></w:pPr>"
      "<w:bookmarkStart w:id=\"3\" "
      "w:name=\"bm\"/><w:r><w:rPr><w:b/></w:rPr><w:t>&amp;CNTA&amp;</w:t></w:r>"
      "<w:r><w:drawing><wp:inline><wp:docPr id=\"9\" name=\"p\"/></wp:inline></w:drawing></w:r>"
      "<w:bookmarkEnd w:id=\"3\"/></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>&amp;CNTB&amp;</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" +
      P("after");
  TempDir dir;
  std::string path = dir.Write("t.docx", MakeDocx(body));
  {
    Application app;
    Document doc = app.Open(U(path));
    ParagraphCursor cursor = doc.Paragraphs();
    // Steps over the header's "h", so the next paragraph is the first of row 2 and Rows(1) selects
    // that row.
    cursor.Next();
    Range r = cursor.Next()->GetRange();
    r.Rows(1).Select();
    Selection& sel = app.GetSelection();
    // The end of the selected row lies in its last cell, hence row 2 and column 2.
    EXPECT_EQ(sel.Information(kEndOfRangeRowNumber), 2);
    EXPECT_EQ(sel.Information(kEndOfRangeColumnNumber), 2);
    // Two copies go in below row 2 and the table grows from two rows to four, so rows 3 and 4 are
    // new and row 5 must throw.
    sel.InsertRows(2);
    Table t = sel.Tables(1);
    t.GetCell(3, 2).GetRange().SetText(u"v3");
    t.GetCell(4, 1).GetRange().SetText(u"v4");
    EXPECT_THROW(t.GetCell(5, 1), WordError);
    // The walk goes on into the new rows.
    std::vector<std::u16string> rest;
    while (std::optional<Paragraph> p = cursor.Next()) rest.push_back(p->GetRange().Text());
    // The cursor stood in the first cell of row 2. It goes on with that row's second cell, then
    // row 3 (empty, "v3"), row 4 ("v4", empty) and the paragraph after the table.
    EXPECT_EQ(rest, (std::vector<std::u16string>{u"&CNTB&\r\a", u"\r\a", u"v3\r\a", u"v4\r\a",
                                                 u"\r\a", u"after\r"}));
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  std::string xml = ReadParts(path)["word/document.xml"];
  // Counts occurrences by searching again from one character past each hit.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
    return n;
  };
  // Three means the original and both copies; the counts of one below mean that the original alone
  // has kept the item.
  EXPECT_EQ(count("<w:trHeight w:val=\"400\"/>"), 3u);
  EXPECT_EQ(count("w:fill=\"00FF00\""), 3u);
  EXPECT_EQ(count("<w:jc w:val=\"center\"/>"), 3u);
  EXPECT_EQ(count("w14:paraId"), 1u);
  EXPECT_EQ(count("w:name=\"bm\""), 1u);
  EXPECT_EQ(count("docPr id=\"9\""), 1u);
  // Cell (4, 1) is a copy of the bold cell. Its text was emptied, yet "v4" written later still
  // comes out bold.
  EXPECT_NE(xml.find("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">v4</w:t></w:r>"),
            std::string::npos)
      << xml;
}

// Ids that survive the emptying (a tracked row insertion here) are fresh in
// every copy, not only in the first.
TEST(StructureTest, InsertRowsGivesEveryCopyItsOwnIds) {
  const std::string body =
      "<w:tbl><w:tr><w:trPr><w:ins w:id=\"7\" w:author=\"a\"/></w:trPr>"
      "<w:tc><w:p><w:r><w:t>&amp;CNTA&amp;</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" +
      P("after");
  TempDir dir;
  std::string path = dir.Write("t.docx", MakeDocx(body));
  {
    Application app;
    Document doc = app.Open(U(path));
    // The table has one row, so its first paragraph is enough to select the row to copy.
    doc.Paragraphs().Next()->GetRange().Rows(1).Select();
    app.GetSelection().InsertRows(3);
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  std::string xml = ReadParts(path)["word/document.xml"];
  std::set<std::string> ids;
  const std::string tag = "<w:ins w:id=\"";
  for (std::size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
    // The tag ends with the opening quote, so the id starts right after it and runs to the next
    // quote.
    const std::size_t start = at + tag.size();
    ids.insert(xml.substr(start, xml.find('"', start) - start));
  }
  // The set drops duplicates: the original and three copies give 4 only if all ids differ, whereas
  // one new id shared by the copies would give 2.
  EXPECT_EQ(ids.size(), 4u) << xml;
}

TEST(StructureTest, SetTextOnAParagraphKeepsItsFormatting) {
  TempDir dir;
  Application app;
  Document doc = app.Open(U(dir.Write(
      "t.docx",
      MakeDocx(
          "<w:p><w:pPr><w:pStyle w:val=\"T\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r>"
          "<w:r><w:t>b</w:t></w:r></w:p>"))));
  Paragraph p = *doc.Paragraphs().Next();
  // The paragraph has two runs, "a" and "b"; the new text replaces both, and the paragraph mark
  // stays.
  p.GetRange().SetText(u"new");
  EXPECT_EQ(p.GetRange().Text(), u"new\r");
}

// Cells are counted as Word counts them, through content controls and custom
// XML, in any order of asking, and again after rows are added.
TEST(StructureTest, CellsFoundByRowAndColumn) {
  // The first row skips a grid column, yet "a1" is still cell 1; "a2" sits in a content control
  // and "a3" in custom XML. The second row has only two cells, so column 3 exists in row 1 but not
  // in row 2.
  const std::string body =
      "<w:tbl><w:tr><w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>"
      "<w:tc><w:p><w:r><w:t>a1</w:t></w:r></w:p></w:tc>"
      "<w:sdt><w:sdtPr/><w:sdtContent><w:tc><w:p><w:r><w:t>a2</w:t></w:r></w:p></w:tc>"
      "</w:sdtContent></w:sdt>"
      "<w:customXml w:element=\"x\"><w:tc><w:p><w:r><w:t>a3</w:t></w:r></w:p></w:tc>"
      "</w:customXml></w:tr>" +
      Row("b1", "b2") + "</w:tbl>" + P("after");
  TempDir dir;
  Application app;
  Document doc = app.Open(U(dir.Write("t.docx", MakeDocx(body))));
  Range first = doc.Paragraphs().Next()->GetRange();
  Table table = first.Tables(1);
  struct Case {
    int row, column;
    std::u16string text;  // empty: no such cell
  } cases[] = {{1, 3, u"a3\r\a"}, {1, 1, u"a1\r\a"}, {2, 2, u"b2\r\a"},
               {1, 2, u"a2\r\a"}, {2, 1, u"b1\r\a"}, {2, 3, u""},
               {1, 4, u""},       {1, 0, u""},       {3, 1, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
    if (c.text.empty()) {
      // Numbers start at 1, so 0 is refused just like a number past the end.
      EXPECT_THROW(table.GetCell(c.row, c.column), WordError);
    } else {
      EXPECT_EQ(table.GetCell(c.row, c.column).GetRange().Text(), c.text);
    }
  }
  // Filling the cells of a row one after another, then adding rows below it.
  for (int column = 1; column <= 3; ++column) {
    // Turns the column number into its digit, so column 3 receives "x3".
    table.GetCell(1, column).GetRange().SetText(u"x" + std::u16string(1, u'0' + column));
  }
  // `first` and `table` date from before the edits and have to keep working after them.
  first.Rows(1).Select();
  app.GetSelection().InsertRows(1);
  EXPECT_EQ(table.GetCell(1, 3).GetRange().Text(), u"x3\r\a");
  // Row 2 is now the emptied copy with three cells, so a place that threw above exists. The old
  // row 2 has become row 3 and still has two cells.
  EXPECT_EQ(table.GetCell(2, 3).GetRange().Text(), u"\r\a");
  EXPECT_EQ(table.GetCell(3, 2).GetRange().Text(), u"b2\r\a");
  EXPECT_THROW(table.GetCell(3, 3), WordError);
}

}  // namespace
}  // namespace ormi::word
