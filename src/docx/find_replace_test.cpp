/*
 * Exercises find and replace, cell editing and the automatic colour through the object model, from
 * a package on disk to the text or XML that results. Each test builds a small document with
 * MakeDocx, writes it to its own temporary folder and opens it with an Application. Edits go
 * through ranges, cells or the selection, and a successful search narrows the range it was called
 * on, so later steps either rely on that or take a fresh range from the paragraph. Results are
 * checked in the open document, in the saved word/document.xml, or by opening the saved file a
 * second time while the first document is still open.
 */
#include <gtest/gtest.h>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"

namespace ormi::word {
namespace {

using engine::testing::MakeDocx;
using engine::testing::ReadParts;
using engine::testing::RunDump;
using engine::testing::TempDir;

// Paths here are UTF-8 strings, while Application::Open takes UTF-16.
std::u16string U(const std::string& s) { return Utf16FromUtf8(s); }

// "Dear &CLIENTE&, hello" with the reference split over four runs, a
// bookmark and proofing marks.
const char* kSplit =
    "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear &amp;CLI</w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"5\" w:name=\"mark\"/>"
    "<w:r w:rsidR=\"00AB\"><w:rPr><w:i/></w:rPr><w:t>EN</w:t></w:r><w:bookmarkEnd w:id=\"5\"/>"
    "<w:r><w:t>TE&amp;</w:t></w:r><w:proofErr w:type=\"spellEnd\"/>"
    "<w:r><w:t xml:space=\"preserve\">, hello</w:t></w:r></w:p>";

// The four runs read "Dear &CLI", "EN", "TE&" and ", hello", so "&CLIENTE&" starts inside the
// first and ends with the third. Two handles are watched: `range`, which shrinks to what was last
// replaced, and `p`, whose GetRange gives the whole paragraph again.
TEST(FindReplaceTest, ReplacesAcrossRunsKeepingFirstFormattingAndNarrows) {
  TempDir dir;
  std::string path = dir.Write("t.docx", MakeDocx(kSplit));
  {
    // The inner block closes the document and ends the application before the file is read back
    // below.
    Application app;
    Document doc = app.Open(U(path));
    Paragraph p = *doc.Paragraphs().Next();
    Range range = p.GetRange();
    // A failed search must leave the range as it was: the next search uses the same range and
    // still has to find its match.
    EXPECT_FALSE(range.FindExecute(u"&NOPE&", u"x"));
    // The replacement itself holds ampersands and a dollar sign, which must go in as plain
    // characters, and a pound sign, which is outside ASCII.
    ASSERT_TRUE(range.FindExecute(u"&CLIENTE&", u"Rossi &$\u00A3&"));
    EXPECT_EQ(range.Text(), u"Rossi &$\u00A3&");
    EXPECT_EQ(p.GetRange().Text(), u"Dear Rossi &$\u00A3&, hello\r");
    // The next search stays inside the narrowed range.
    EXPECT_FALSE(range.FindExecute(u"hello", u"x"));
    // This match lies wholly inside text the engine has just inserted, so it also shows that the
    // narrowed range has the right offsets: "Rossi " stays in front of it and is no longer part of
    // the range afterwards.
    ASSERT_TRUE(range.FindExecute(u"&$\u00A3&", u"SpA"));
    EXPECT_EQ(range.Text(), u"SpA");
    // The range now covers only the end of a run, so highlighting must first split "Dear Rossi
    // SpA" in two, with both halves keeping the bold. The paragraph's text must not change by it.
    range.SetHighlightColorIndex(kHighlightYellow);
    EXPECT_EQ(p.GetRange().Text(), u"Dear Rossi SpA, hello\r");
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  std::string xml = ReadParts(path)["word/document.xml"];
  // The inserted text took the bold run's formatting (not the italic one's);
  // only the last chunk is highlighted; the rest of the paragraph stays.
  EXPECT_EQ(RunDump(xml), std::vector<std::string>{"[b]Dear Rossi |[b,hl=yellow]SpA|, hello|"});
  // The dump leaves out what is checked here: the order of the properties in w:rPr, and
  // xml:space="preserve", without which the space ending "Dear Rossi " could be lost by a reader.
  // It also shows that the two bold runs stand side by side, with no emptied run between them.
  EXPECT_NE(xml.find("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Dear Rossi </w:t></w:r>"
                     "<w:r><w:rPr><w:b/><w:highlight w:val=\"yellow\"/></w:rPr><w:t "
                     "xml:space=\"preserve\">SpA</w:t></w:r>"),
            std::string::npos)
      << xml;
  // The bookmark began and ended around the italic run, whose whole text was part of the match.
  // Both ends must outlive that run, with the same id, or the bookmark would be broken.
  EXPECT_NE(xml.find("<w:bookmarkStart w:id=\"5\" w:name=\"mark\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<w:bookmarkEnd w:id=\"5\"/>"), std::string::npos);
}

// Follows the way a caller fills in one reference after another in a paragraph, here with a tab
// element between two w:t of one run, a reference split over two runs, and a field whose code
// looks like a reference.
TEST(FindReplaceTest, SubstitutionLoopOverFieldsAndTabs) {
  TempDir dir;
  const std::string body =
      "<w:p><w:r><w:t>&amp;A&amp;</w:t><w:tab/><w:t>&amp;B</w:t></w:r><w:r><w:t>&amp;</w:t></w:r>"
      "<w:r><w:fldChar "
      "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>&amp;X&amp;</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  Application app;
  Document doc = app.Open(U(dir.Write("t.docx", MakeDocx(body))));
  Paragraph p = *doc.Paragraphs().Next();
  // The w:tab reads as one "\t" and the paragraph's end as "\r". The field adds nothing, since its
  // w:instrText is code and not text.
  EXPECT_EQ(p.GetRange().Text(), u"&A&\t&B&\r");
  Range r = p.GetRange();
  ASSERT_TRUE(r.FindExecute(u"&A&", u"1"));
  // After the first replacement `r` covers just "1", so "&B&" would lie outside it. The range has
  // to be taken anew before the next search.
  r = p.GetRange();
  ASSERT_TRUE(r.FindExecute(u"&B&", u"22\t3"));
  // The tab in the replacement counts as one character of the narrowed range, as a tab that was in
  // the document from the start does.
  EXPECT_EQ(r.Text(), u"22\t3");
  EXPECT_EQ(p.GetRange().Text(), u"1\t22\t3\r");
  // "&X&" stands in the file, but only in the field's code, so a search must not find it or change
  // the field.
  EXPECT_FALSE(p.GetRange().FindExecute(u"&X&", u"no"));
}

// The one cell starts with two paragraphs, a right-aligned bold one and a plain one, and a red
// fill, so that each edit has something to replace.
TEST(FindReplaceTest, SetTextAndBoldAndShadingOnCells) {
  TempDir dir;
  const std::string body =
      "<w:tbl><w:tr><w:tc><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" "
      "w:fill=\"FF0000\"/></w:tcPr>"
      "<w:p><w:pPr><w:jc "
      "w:val=\"right\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>&amp;CNT&amp;</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>second</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
  std::string path = dir.Write("t.docx", MakeDocx(body));
  {
    Application app;
    Document doc = app.Open(U(path));
    Range r = doc.Paragraphs().Next()->GetRange();
    // The table is the first thing in the body, so the first paragraph is the one in its cell, and
    // the table around it is reached from that paragraph's range.
    Cell cell = r.Tables(1).GetCell(1, 1);
    // Emptying the cell takes the text of both paragraphs and the second paragraph itself. What
    // remains is one paragraph end and the end-of-cell mark, "\r\a", because a cell must keep a
    // paragraph.
    cell.GetRange().SetText(u"");
    EXPECT_EQ(cell.GetRange().Text(), u"\r\a");
    cell.GetRange().SetText(u"42");
    EXPECT_EQ(cell.GetRange().Text(), u"42\r\a");
    cell.GetRange().SetBold(false);
    cell.SetShadingTexture(0);
    cell.SetShadingBackgroundPatternColorIndex(0);
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  std::string xml = ReadParts(path)["word/document.xml"];
  // The alignment of the first paragraph survives both calls of SetText. Bold is switched off by
  // explicit zeros for w:b and w:bCs, which also hold against a style that sets bold; dropping the
  // elements would let the style decide.
  EXPECT_NE(
      xml.find("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:b w:val=\"0\"/><w:bCs "
               "w:val=\"0\"/></w:rPr><w:t xml:space=\"preserve\">42</w:t></w:r></w:p>"),
      std::string::npos)
      << xml;
  // The red fill gives way to "auto" in the w:shd that was there.
  EXPECT_NE(xml.find("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"auto\"/>"),
            std::string::npos);
  // The search covers the whole part, so the second paragraph's text cannot have moved elsewhere.
  EXPECT_EQ(xml.find("second"), std::string::npos);
}

// The automatic colour is written only where the run or paragraph mark
// would otherwise show in another colour: its own, or one from its
// character style, paragraph style, table style or the document defaults.
TEST(FindReplaceTest, WholeStoryAutomaticColourWhereItChangesTheRendering) {
  // Both strings are whole w:rPr elements, so the same text serves in a style, in a run and in a
  // paragraph's w:pPr.
  const std::string kRed = "<w:rPr><w:color w:val=\"FF0000\"/></w:rPr>";
  const std::string kAuto = "<w:rPr><w:color w:val=\"auto\"/></w:rPr>";
  // Only the opening tag: a case adds the style's content, if any, and the closing tag. With
  // w:default="1" the style applies to paragraphs that name no w:pStyle.
  const std::string kNormal = "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">";
  // Where a colour is added, its place counts too. In the style chain case "Deep" takes red from
  // "Red", so the run gets w:color between w:rStyle and w:sz, the order the schema wants. "Loop"
  // is based on itself: following the chain must come to an end, find no colour and leave that run
  // alone.
  struct {
    const char* name;
    std::string styles;  // w:styles content; empty: no styles part
    std::string body, expected;
  } cases[] = {
      {"own colour, theme dropped; a plain run untouched", "",
       "<w:p><w:r><w:rPr><w:color w:val=\"FF0000\" w:themeColor=\"accent1\" "
       "w:themeShade=\"BF\"/></w:rPr><w:t>red</w:t></w:r><w:r><w:t>plain</w:t></w:r></w:p>",
       "<w:p><w:r>" + kAuto + "<w:t>red</w:t></w:r><w:r><w:t>plain</w:t></w:r></w:p>"},
      {"automatic already, and auto under a theme colour", "",
       "<w:p><w:r><w:rPr><w:b/><w:color w:val=\"auto\"/></w:rPr><w:t>a</w:t></w:r>"
       "<w:r><w:rPr><w:color w:val=\"auto\" w:themeColor=\"text1\"/></w:rPr><w:t>b</w:t></w:r>"
       "<w:r><w:rPr/><w:t>c</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:b/><w:color w:val=\"auto\"/></w:rPr><w:t>a</w:t></w:r>"
       "<w:r>" +
           kAuto + "<w:t>b</w:t></w:r><w:r><w:rPr/><w:t>c</w:t></w:r></w:p>"},
      {"character style chain",
       "<w:style w:type=\"character\" w:styleId=\"Red\">" + kRed +
           "</w:style>"
           "<w:style w:type=\"character\" w:styleId=\"Deep\"><w:basedOn w:val=\"Red\"/></w:style>"
           "<w:style w:type=\"character\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>",
       "<w:p><w:r><w:rPr><w:rStyle w:val=\"Deep\"/><w:sz w:val=\"20\"/></w:rPr><w:t>a</w:t></w:r>"
       "<w:r><w:rPr><w:rStyle w:val=\"Loop\"/></w:rPr><w:t>b</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:rStyle w:val=\"Deep\"/><w:color w:val=\"auto\"/><w:sz w:val=\"20\"/>"
       "</w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Loop\"/></w:rPr><w:t>b</w:t></w:r>"
       "</w:p>"},
      {"default paragraph style: runs and the paragraph mark", kNormal + kRed + "</w:style>",
       "<w:p><w:r><w:t>a</w:t></w:r></w:p>",
       "<w:p><w:pPr>" + kAuto + "</w:pPr><w:r>" + kAuto + "<w:t>a</w:t></w:r></w:p>"},
      {"an automatic character style over a red paragraph style",
       kNormal + "</w:style><w:style w:styleId=\"Title\"><w:basedOn w:val=\"Normal\"/>" + kRed +
           "</w:style><w:style w:type=\"character\" w:styleId=\"Plain\">" + kAuto + "</w:style>",
       "<w:p><w:pPr><w:pStyle w:val=\"Title\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Plain\"/>"
       "</w:rPr><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>",
       "<w:p><w:pPr><w:pStyle w:val=\"Title\"/>" + kAuto +
           "</w:pPr><w:r><w:rPr><w:rStyle "
           "w:val=\"Plain\"/></w:rPr><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>"},
      {"document defaults, overridden by the default paragraph style",
       "<w:docDefaults><w:rPrDefault>" + kRed + "</w:rPrDefault></w:docDefaults>" + kNormal +
           kAuto + "</w:style><w:style w:styleId=\"Bare\"/>",
       "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Bare\"/></w:pPr>"
       "<w:r><w:t>b</w:t></w:r></w:p>",
       "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Bare\"/>" + kAuto +
           "</w:pPr><w:r>" + kAuto + "<w:t>b</w:t></w:r></w:p>"},
      {"a table style's header row",
       "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:tblStylePr w:type=\"firstRow\">" + kRed +
           "</w:tblStylePr></w:style>",
       "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tr><w:tc><w:p><w:pPr><w:jc "
       "w:val=\"left\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
       "<w:p><w:r><w:t>b</w:t></w:r></w:p>",
       "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tr><w:tc><w:p><w:pPr><w:jc "
       "w:val=\"left\"/>" +
           kAuto + "</w:pPr><w:r>" + kAuto +
           "<w:t>a</w:t></w:r></w:p></w:tc>"
           "</w:tr></w:tbl><w:p><w:r><w:t>b</w:t></w:r></w:p>"},
      {"paragraph marks keep their revision first", kNormal + kRed + "</w:style>",
       "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"a\"/><w:b/></w:rPr></w:pPr></w:p>"
       "<w:p><w:pPr><w:rPr><w:color w:val=\"00FF00\"/></w:rPr><w:sectPr/></w:pPr></w:p>",
       "<w:p><w:pPr><w:rPr><w:ins w:id=\"1\" w:author=\"a\"/><w:b/><w:color w:val=\"auto\"/>"
       "</w:rPr></w:pPr></w:p><w:p><w:pPr>" +
           kAuto + "<w:sectPr/></w:pPr></w:p>"},
      {"unreadable styles: every run", "<w:style", "<w:p><w:r><w:t>a</w:t></w:r></w:p>",
       "<w:p><w:pPr>" + kAuto + "</w:pPr><w:r>" + kAuto + "<w:t>a</w:t></w:r></w:p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    engine::testing::PartMap extra;
    // For the unreadable case the styles part below becomes "<w:style</w:styles>", which is not
    // well-formed. The document must still open, and with the styles unknown both the run and the
    // paragraph mark are given the automatic colour.
    if (!c.styles.empty()) {
      extra["word/styles.xml"] =
          "<?xml version=\"1.0\"?><w:styles xmlns:w=\"http://schemas.openxmlformats.org/"
          "wordprocessingml/2006/main\">" +
          c.styles + "</w:styles>";
      // The target is relative to the main part's folder, so "styles.xml" leads to
      // word/styles.xml.
      extra["word/_rels/document.xml.rels"] = engine::testing::Rels(
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
          "2006/relationships/styles\" Target=\"styles.xml\"/>");
    }
    std::string path = dir.Write("t.docx", MakeDocx(c.body, extra));
    {
      Application app;
      Document doc = app.Open(U(path));
      app.GetSelection().WholeStory();
      app.GetSelection().SetFontColorIndex(kColorAutomatic);
      app.GetSelection().MoveUp(kUnitLine, 1);
      doc.Close(kSaveChanges, kOriginalDocumentFormat);
    }
    std::string xml = ReadParts(path)["word/document.xml"];
    // The expected text is bounded by the w:body tags, so it is the entire body: a colour written
    // to a run that did not need it fails the case just as one left out does.
    EXPECT_NE(xml.find("<w:body>" + c.expected + "</w:body>"), std::string::npos) << xml;
  }
}

// A second pass over the same story sees what changed since the first.
TEST(FindReplaceTest, WholeStoryAutomaticColourAgainAfterAChange) {
  TempDir dir;
  engine::testing::PartMap extra;
  extra["word/styles.xml"] =
      "<?xml version=\"1.0\"?><w:styles xmlns:w=\"http://schemas.openxmlformats.org/"
      "wordprocessingml/2006/main\"><w:style w:type=\"paragraph\" w:default=\"1\" "
      "w:styleId=\"Normal\"><w:rPr><w:color w:val=\"FF0000\"/></w:rPr></w:style></w:styles>";
  extra["word/_rels/document.xml.rels"] = engine::testing::Rels(
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
      "2006/relationships/styles\" Target=\"styles.xml\"/>");
  std::string path = dir.Write(
      "t.docx",
      MakeDocx("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>", extra));
  const std::string kAuto = "<w:rPr><w:color w:val=\"auto\"/></w:rPr>";
  {
    Application app;
    Document doc = app.Open(U(path));
    Selection& selection = app.GetSelection();
    auto colour = [&] {
      selection.WholeStory();
      selection.SetFontColorIndex(kColorAutomatic);
      selection.MoveUp(kUnitLine, 1);
    };
    // The first pass gives all four places, two runs and two paragraph marks, the automatic colour
    // over the red of "Normal".
    colour();
    // A new paragraph without formatting takes the style's red.
    Range first = doc.Paragraphs().Next()->GetRange();
    first.Delete();
    first.SetText(u"c");
    // The edits since the first pass mean its result no longer holds, so this one must go through
    // the story again and colour the new "c". The third pass follows with nothing changed and must
    // not add a second w:color.
    colour();
    colour();
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  std::string xml = ReadParts(path)["word/document.xml"];
  // "c" was written by the engine and carries xml:space="preserve"; the w:t of "b" is as it was in
  // the source, since only its formatting was touched.
  EXPECT_NE(xml.find("<w:body><w:p><w:pPr>" + kAuto + "</w:pPr><w:r>" + kAuto +
                     "<w:t xml:space=\"preserve\">c</w:t></w:r></w:p><w:p><w:pPr>" + kAuto +
                     "</w:pPr><w:r>" + kAuto + "<w:t>b</w:t></w:r></w:p></w:body>"),
            std::string::npos)
      << xml;
}

// After each replacement the paragraph's text reads the same as it does from
// the saved file: in one w:t, across runs, emptying a w:t, with a tab, and
// with characters outside the basic plane.
TEST(FindReplaceTest, TextAfterEachReplacementMatchesTheSavedDocument) {
  TempDir dir;
  std::string path = dir.Write(
      "t.docx", MakeDocx("<w:p><w:r><w:t xml:space=\"preserve\">Uno &amp;A&amp; due </w:t>"
                         "<w:tab/><w:t>&amp;B</w:t></w:r><w:r><w:t>&amp;tre</w:t></w:r>"
                         "<w:r><w:t>&amp;C&amp;</w:t></w:r></w:p>"));
  struct {
    std::u16string find, replace;
  } cases[] = {
      {u"&A&", u"alfa"},      {u"due", u""},        {u"&B&", u"x\ty"},
      {u"&C&", u"&C&"},       {u"&C&", u""},        {u"alfa", u"\U0001F600 \u00E8"},
      {u"Uno", u"&$\u00A3&"}, {u"&$\u00A3&", u"U"}, {u"tre", u"quattro"},
  };
  Application app;
  Document doc = app.Open(U(path));
  Paragraph p = *doc.Paragraphs().Next();
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.find));
    ASSERT_TRUE(p.GetRange().FindExecute(c.find, c.replace));
    // Read before saving, so it comes from the open document right after the change.
    const std::u16string seen = p.GetRange().Text();
    // Save leaves the document open for the next case, while a second application reads the file
    // just written.
    doc.Save();
    Application other;
    Document saved = other.Open(U(path));
    EXPECT_EQ(saved.Paragraphs().Next()->GetRange().Text(), seen);
    saved.Close(0, kOriginalDocumentFormat);
  }
  // The two spaces before the first tab are those that stood on either side of "due". The last tab
  // came in with "x\ty", and "quattro" follows it directly because "tre" shared a run with the
  // second half of "&B&".
  EXPECT_EQ(p.GetRange().Text(), u"U \U0001F600 \u00E8  \tx\tyquattro\r");
}

// A replacement within one w:t reads the same before and after saving, about
// the length where short ASCII text is written without a UTF-8 copy, and with
// a character outside ASCII.
TEST(FindReplaceTest, TextWithinOneElementReadsBackAtEveryLength) {
  // The w:t also keeps "ab" and "cd", four characters around the value: 251 + 4 gives 255 and 252
  // + 4 gives 256, one on either side of the boundary.
  struct {
    const char* what;
    std::u16string value;
  } cases[] = {
      {"255 in all", std::u16string(251, u'x')},
      {"256 in all", std::u16string(252, u'x')},
      {"not ASCII", std::u16string(100, u'x') + u"\u00E8"},
      {"empty", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.Write("t.docx", MakeDocx("<w:p><w:r><w:t>ab&amp;A&amp;cd</w:t></w:r>"
                                                    "<w:r><w:t>&amp;B&amp;</w:t></w:r></w:p>"));
    Application app;
    Document doc = app.Open(U(path));
    Paragraph p = *doc.Paragraphs().Next();
    ASSERT_TRUE(p.GetRange().FindExecute(u"&A&", c.value));
    // The text kept from the change finds the next reference where it is.
    ASSERT_TRUE(p.GetRange().FindExecute(u"&B&", u"y"));
    // "&B&" began at offset 7, after "ab&A&cd". In the first case it begins at 255 once the value
    // is in, and in the empty case at 4, so a stale offset would damage the text here.
    const std::u16string expected = u"ab" + c.value + u"cdy\r";
    EXPECT_EQ(p.GetRange().Text(), expected);
    doc.Save();
    Application other;
    Document saved = other.Open(U(path));
    EXPECT_EQ(saved.Paragraphs().Next()->GetRange().Text(), expected);
    saved.Close(0, kOriginalDocumentFormat);
  }
}

}  // namespace
}  // namespace ormi::word
