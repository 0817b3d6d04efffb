/*
 * Builds small .docx packages in a temporary folder, drives them through the public Application
 * and Document objects, and checks shapes, sections, headers and footers. Where the stored result
 * matters, the document is closed with saving inside an inner scope, and only then is the package
 * read back and its XML searched. Several tests ask for a list, change the document and ask again,
 * because the engine keeps its shape and section lists between calls. The last test does the same
 * kind of editing on a folder of real documents, when there is one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"

namespace ormi::word {
namespace {

using engine::testing::MakeDocx;
using engine::testing::ReadParts;
using engine::testing::Rels;
using engine::testing::TempDir;

std::u16string U(const std::string& s) { return Utf16FromUtf8(s); }

// A main part of `body` stored as UTF-16 (little-endian, with its mark): bytes
// in which no element name is spelled out.
std::string Utf16DocumentXml(const std::string& body) {
  std::string xml = engine::testing::DocumentXml(body);
  // The declaration has to name the encoding of the bytes that follow. The fixture's XML must
  // contain "UTF-8", since replace throws when find returns npos.
  xml.replace(xml.find("UTF-8"), 5, "UTF-16");
  std::string bytes = "\xFF\xFE";
  // Each code unit is written low byte first, so "<" (U+003C) becomes 3C 00. The zero bytes keep a
  // byte search for "w:sectPr" from matching.
  for (char16_t c : U(xml)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The text goes into the XML as it is, so callers escape it themselves: "&amp;NAME&amp;" is read
// back as "&NAME&".
std::string Box(const std::string& text) {
  return "<w:txbxContent><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:txbxContent>";
}

TEST(StoriesTest, TextBoxesDrawingMLWithFallbackAndLegacyVml) {
  // Three body paragraphs: a DrawingML text box with its VML fallback, a text box in VML alone,
  // and an anchored picture.
  const std::string body =
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:docPr "
      "id=\"1\" name=\"b\"/>"
      "<a:graphic><a:graphicData><wps:wsp><wps:txbx>" +
      Box("&amp;NAME&amp;") +
      "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
      "<mc:Fallback><w:pict><v:shape style=\"position:absolute\"><v:textbox>" +
      Box("&amp;NAME&amp;") +
      "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>"
      "<w:p><w:r><w:pict><v:shape style=\"position:absolute\"><v:textbox>" +
      Box("legacy &amp;X&amp;") +
      "</v:textbox></v:shape></w:pict></w:r></w:p>"
      "<w:p><w:r><w:drawing><wp:anchor><wp:docPr id=\"2\" "
      "name=\"p\"/><a:graphic><a:graphicData><pic:pic/>"
      "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>";
  TempDir dir;
  std::string path = dir.Write("t.docx", MakeDocx(body));
  {
    Application app;
    Document doc = app.Open(U(path));
    // Four frames are stored, but the w:pict inside mc:Fallback is a second form of the first box
    // and is not counted.
    ASSERT_EQ(doc.ShapeCount(), 3);
    EXPECT_EQ(doc.Shapes(3).Type(), 13);
    EXPECT_THROW(doc.Shapes(3).TextFrameTextRange(), WordError);
    // The main text does not hold the text boxes' paragraphs.
    std::vector<std::u16string> main;
    // Each body paragraph holds nothing but a shape, so its text is the bare mark. Paragraphs of
    // the boxes showing up here would make the list longer than three.
    ParagraphCursor cursor = doc.Paragraphs();
    while (std::optional<Paragraph> p = cursor.Next()) main.push_back(p->GetRange().Text());
    EXPECT_EQ(main, (std::vector<std::u16string>{u"\r", u"\r", u"\r"}));
    for (int i = 1; i <= 2; ++i) {
      ASSERT_EQ(doc.Shapes(i).Type(), kShapeTextBox);
      ParagraphCursor inside = doc.Shapes(i).TextFrameTextRange().Paragraphs();
      // The cursor moves on with each Next, so the second call shows that the box holds a single
      // paragraph.
      Range r = inside.Next()->GetRange();
      EXPECT_FALSE(inside.Next());
      EXPECT_TRUE(r.FindExecute(i == 1 ? u"&NAME&" : u"&X&", u"Rossi"));
    }
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  std::string xml = ReadParts(path)["word/document.xml"];
  // The box's own content comes before its fallback in the XML, so the first match is the
  // DrawingML text and the next one must lie beyond the start of the fallback.
  std::size_t first = xml.find("Rossi");
  ASSERT_NE(first, std::string::npos) << xml;
  std::size_t second = xml.find("Rossi", first + 1);
  ASSERT_NE(second, std::string::npos) << xml;
  EXPECT_GT(second, xml.find("<mc:Fallback>"));
  EXPECT_NE(xml.find("legacy Rossi"), std::string::npos);
  // The legacy box also yields a "Rossi" after the fallback tag, so it is the absence of the old
  // text that shows both forms of the first box were changed.
  EXPECT_EQ(xml.find("NAME"), std::string::npos);
}

// A table's cells filled in the main text and then in a text box: the text
// box's copy for older readers gets the new text, the main text's table no
// copy of anything.
TEST(StoriesTest, CellsOfATableInATextBoxReachItsFallback) {
  const std::string table =
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>"
      "<w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  const std::string box = "<w:txbxContent>" + table + "<w:p/></w:txbxContent>";
  // The same table is stored three times: in the main text, in the text box and in the box's
  // fallback.
  const std::string body =
      table +
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor>"
      "<wp:docPr id=\"1\" name=\"b\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>" +
      box +
      "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
      "<mc:Fallback><w:pict><v:shape style=\"position:absolute\"><v:textbox>" +
      box + "</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>";
  TempDir dir;
  std::string path = dir.Write("t.docx", MakeDocx(body));
  {
    Application app;
    Document doc = app.Open(U(path));
    // The document's first paragraph is the one in cell (1, 1), so the table around it is the main
    // text's.
    Table main = doc.Paragraphs().Next()->GetRange().Tables(1);
    main.GetCell(1, 1).GetRange().SetText(u"main1");
    main.GetCell(1, 2).GetRange().SetText(u"main2");
    ASSERT_EQ(doc.ShapeCount(), 1);
    // The paragraph is reached through the shape, so this is the box's table although its cells
    // read the same as those of the main one.
    Table boxed = doc.Shapes(1).TextFrameTextRange().Paragraphs().Next()->GetRange().Tables(1);
    boxed.GetCell(1, 2).GetRange().SetText(u"boxed");
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  std::string xml = ReadParts(path)["word/document.xml"];
  const std::size_t fallback = xml.find("<mc:Fallback>");
  ASSERT_NE(fallback, std::string::npos) << xml;
  // This fails too when the text is absent, because npos is greater than every position.
  EXPECT_LT(xml.find("boxed"), fallback) << xml;
  EXPECT_NE(xml.find("boxed", fallback), std::string::npos) << xml;
  EXPECT_EQ(xml.find("main1", fallback), std::string::npos) << xml;
  // All three cells that held "b" have been rewritten: one to "main2", and the box's and its
  // fallback's to "boxed".
  EXPECT_EQ(xml.find(">b<"), std::string::npos) << xml;
}

TEST(StoriesTest, PrimaryHeadersAndFootersPerSection) {
  // The tag is the root element's name, "hdr" or "ftr", so one helper makes both kinds of part.
  auto hdr = [](const char* tag, const std::string& text) {
    return std::string("<?xml version=\"1.0\"?><w:") + tag + " " + engine::testing::kNamespaces +
           "><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:" + tag + ">";
  };
  // Section 1 has a first-page and a primary header but no footer, section 2 only a footer, and
  // section 3, described by the body's own properties, only a header.
  const std::string body =
      "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"first\" r:id=\"rId2\"/>"
      "<w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr></w:pPr></w:p>"
      "<w:p><w:pPr><w:sectPr><w:footerReference w:type=\"default\" "
      "r:id=\"rId3\"/></w:sectPr></w:pPr></w:p>"
      "<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/></w:sectPr>";
  // Header targets are relative to the main part's folder, while the footer's starts at the
  // package root; both forms must lead to a part under word/.
  const std::string rels = Rels(
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
      "Target=\"header1.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
      "Target=\"header2.xml\"/>"
      "<Relationship Id=\"rId3\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
      "Target=\"/word/footer1.xml\"/>");
  TempDir dir;
  std::string path =
      dir.Write("t.docx", MakeDocx(body, {{"word/_rels/document.xml.rels", rels},
                                          {"word/header1.xml", hdr("hdr", "H1 &amp;A&amp;")},
                                          {"word/header2.xml", hdr("hdr", "H2")},
                                          {"word/footer1.xml", hdr("ftr", "F1")}}));
  {
    Application app;
    Document doc = app.Open(U(path));
    ASSERT_EQ(doc.SectionCount(), 3);
    struct {
      int section;
      std::u16string header, footer;
    } cases[] = {{1, u"H1 &A&\r", u""}, {2, u"H1 &A&\r", u"F1\r"}, {3, u"H2\r", u"F1\r"}};
    // Section 1 passes over its "first" reference and shows H1. Section 2 inherits H1 and has its
    // own F1; section 3 has its own H2 and inherits F1. No section comes before the first to lend
    // it a footer, so that text is empty.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.section);
      EXPECT_EQ(doc.Sections(c.section).HeaderRange(kHeaderFooterPrimary).Text(), c.header);
      EXPECT_EQ(doc.Sections(c.section).FooterRange(kHeaderFooterPrimary).Text(), c.footer);
    }
    // A footer found nowhere is still a range that can be asked for, just one without paragraphs.
    EXPECT_FALSE(doc.Sections(1).FooterRange(1).Paragraphs().Next());
    Range h = doc.Sections(1).HeaderRange(1).Paragraphs().Next()->GetRange();
    EXPECT_TRUE(h.FindExecute(u"&A&", u"ok"));
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  auto parts = ReadParts(path);
  EXPECT_NE(parts["word/header1.xml"].find("H1 ok"), std::string::npos);
  // This header was read but not edited, and must come back byte for byte.
  EXPECT_EQ(parts["word/header2.xml"], hdr("hdr", "H2"));
}

// The sections of a main text whose stored XML holds one w:sectPr at most:
// the body's own, or a paragraph's; and of one that holds more, also when its
// bytes do not spell the names out.
TEST(StoriesTest, SectionsWhenTheStoredTextShowsOneBreakAtMost) {
  auto hdr = [](const std::string& text) {
    return std::string("<?xml version=\"1.0\"?><w:hdr ") + engine::testing::kNamespaces +
           "><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:hdr>";
  };
  auto sect = [](const char* id) {
    return std::string("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"") + id +
           "\"/></w:sectPr>";
  };
  // The first break sits in a paragraph and the second closes the body, so section 1 uses rId1 and
  // section 2 uses rId2.
  const std::string two = "<w:p><w:pPr>" + sect("rId1") + "</w:pPr></w:p><w:p/>" + sect("rId2");
  struct {
    const char* what;
    std::string main;
    std::vector<std::u16string> headers;  // of each section
  } cases[] = {
      {"the body's own", engine::testing::DocumentXml("<w:p/><w:p/>" + sect("rId1")), {u"H1\r"}},
      {"none", engine::testing::DocumentXml("<w:p/><w:p/>"), {u""}},
      {"a paragraph's only",
       engine::testing::DocumentXml("<w:p/><w:p><w:pPr>" + sect("rId1") + "</w:pPr></w:p><w:p/>"),
       {u"H1\r"}},
      {"a paragraph's and the body's", engine::testing::DocumentXml(two), {u"H1\r", u"H2\r"}},
      {"both, stored as UTF-16", Utf16DocumentXml(two), {u"H1\r", u"H2\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // The package is put together part by part because the main part's exact bytes, encoding
    // included, are what the cases vary.
    engine::testing::PartMap parts{
        {"[Content_Types].xml", engine::testing::ContentTypes()},
        {"_rels/.rels", engine::testing::RootRels()},
        {"word/document.xml", c.main},
        {"word/_rels/document.xml.rels",
         Rels("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
              "officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/"
              "officeDocument/2006/relationships/header\" Target=\"header2.xml\"/>")},
        {"word/header1.xml", hdr("H1")},
        {"word/header2.xml", hdr("H2")}};
    Application app;
    Document doc = app.Open(U(dir.Write("t.docx", engine::testing::ZipParts(parts))));
    // Asked again after a change to the structure too.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass);
      // Comparing the whole list checks the number of sections along with each header. A body
      // without section properties still counts as one section, with an empty header.
      std::vector<std::u16string> headers;
      for (int i = 1; i <= doc.SectionCount(); ++i) {
        headers.push_back(doc.Sections(i).HeaderRange(kHeaderFooterPrimary).Text());
      }
      EXPECT_EQ(headers, c.headers);
      // The second pass expects the same headers. In the two-section cases the first paragraph
      // carries a break, so deleting it may empty the paragraph but must keep the section.
      doc.Paragraphs().Next()->GetRange().Delete();
    }
  }
}

// The shape list is kept between calls: it must follow every change that
// takes shapes away.
TEST(StoriesTest, ShapeListFollowsChangesThatAddOrRemoveShapes) {
  const std::string picture =
      "<w:r><w:drawing><wp:anchor><a:graphic><a:graphicData><pic:pic/></a:graphicData>"
      "</a:graphic></wp:anchor></w:drawing></w:r>";
  // Four paragraphs result: 0 has text and a picture, 1 text only, 2 is the cell with a picture
  // and text, and 3 is the last one with a picture alone. The cases pick them by these indexes.
  const std::string body = "<w:p><w:r><w:t>uno</w:t></w:r>" + picture +
                           "</w:p><w:p><w:r><w:t>due</w:t></w:r></w:p>"
                           "<w:tbl><w:tr><w:tc><w:p>" +
                           picture +
                           "<w:r><w:t>cella</w:t></w:r></w:p></w:tc></w:tr>"
                           "</w:tbl><w:p>" +
                           picture + "</w:p>";
  struct {
    const char* change;
    std::function<void(Application&, std::vector<Range>&)> apply;
    // The count expected after the change, starting from 3.
    int shapes;
  } cases[] = {
      {"text replaced in a paragraph with a shape",
       [](Application&, std::vector<Range>& p) { p[0].FindExecute(u"uno", u"1"); }, 3},
      {"paragraph text set", [](Application&, std::vector<Range>& p) { p[0].SetText(u"x"); }, 2},
      {"paragraph deleted", [](Application&, std::vector<Range>& p) { p[0].Delete(); }, 2},
      {"last paragraph emptied", [](Application&, std::vector<Range>& p) { p[3].Delete(); }, 2},
      {"cell text set", [](Application&, std::vector<Range>& p) { p[2].SetText(u""); }, 2},
      // Copied rows come out empty.
      {"rows copied",
       [](Application& app, std::vector<Range>& p) {
         // The row's cell holds a picture. Copied as it stands, two more rows would give 5 shapes;
         // emptied copies leave 3.
         p[2].Rows(1).Select();
         app.GetSelection().InsertRows(2);
       },
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    TempDir dir;
    std::string path = dir.Write("t.docx", MakeDocx(body));
    Application app;
    Document doc = app.Open(U(path));
    // Asking before the change also fills the kept list, so the later count can only be right if
    // the change made it stale.
    ASSERT_EQ(doc.ShapeCount(), 3);
    // The ranges are all taken before the change, so a case can reach any paragraph by its index.
    std::vector<Range> paragraphs;
    ParagraphCursor cursor = doc.Paragraphs();
    while (std::optional<Paragraph> p = cursor.Next()) paragraphs.push_back(p->GetRange());
    ASSERT_EQ(paragraphs.size(), 4u);
    c.apply(app, paragraphs);
    EXPECT_EQ(doc.ShapeCount(), c.shapes);
    for (int i = 1; i <= doc.ShapeCount(); ++i) EXPECT_EQ(doc.Shapes(i).Type(), 13);
  }
}

// The whole-story passes pass over a main text whose stored XML shows no shape
// and no run colour. Content that shows them only later, or in bytes that do
// not spell them out, still has its shapes listed and its colour made
// automatic.
TEST(StoriesTest, ShapesAndColoursTheStoredMainTextDidNotShowAreFound) {
  // Two shapes, a text box and a floating VML shape without text, followed by a run in an explicit
  // red.
  const std::string shapes_and_red =
      "<w:p><w:r><w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"b\"/><a:graphic>"
      "<a:graphicData><wps:wsp><wps:txbx>" +
      Box("box") +
      "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>"
      "<w:r><w:pict><v:shape style=\"position:absolute\"/></w:pict></w:r>"
      "<w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:t>red</w:t></w:r></w:p>";
  struct {
    const char* what;
    std::string main;  // the main part's bytes
    bool insert;       // the shapes come from a file inserted in its first paragraph
    int shapes_before;
  } cases[] = {
      {"inserted from another document",
       engine::testing::DocumentXml("<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr/>"), true, 0},
      {"main part stored as UTF-16", Utf16DocumentXml(shapes_and_red + "<w:sectPr/>"), false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Written for both cases, though only the one that inserts a file opens it.
    std::string attachment = dir.Write("a.docx", MakeDocx(shapes_and_red));
    engine::testing::PartMap parts{{"[Content_Types].xml", engine::testing::ContentTypes()},
                                   {"_rels/.rels", engine::testing::RootRels()},
                                   {"word/document.xml", c.main}};
    std::string path = dir.Write("t.docx", engine::testing::ZipParts(parts));
    {
      Application app;
      Document doc = app.Open(U(path));
      Selection& selection = app.GetSelection();
      // This count and the colour pass below run before the insertion, so whatever they conclude
      // about the main text must not outlive it.
      ASSERT_EQ(doc.ShapeCount(), c.shapes_before);
      selection.WholeStory();
      selection.SetFontColorIndex(kColorAutomatic);
      selection.MoveUp(kUnitLine, 1);
      if (c.insert) doc.Paragraphs().Next()->GetRange().InsertFile(U(attachment));
      ASSERT_EQ(doc.ShapeCount(), 2);
      // The text box comes first in document order; the VML shape after it has no text box
      // content.
      EXPECT_EQ(doc.Shapes(1).Type(), kShapeTextBox);
      EXPECT_EQ(doc.Shapes(1).TextFrameTextRange().Text(), u"box\r");
      // In the insertion case the red run arrived after the first pass, so only this second one
      // can make it automatic.
      selection.WholeStory();
      selection.SetFontColorIndex(kColorAutomatic);
      selection.MoveUp(kUnitLine, 1);
      doc.Close(kSaveChanges, kOriginalDocumentFormat);
    }
    // The saved part is read as UTF-8, so the case that was stored as UTF-16 passes only if saving
    // writes UTF-8.
    std::u16string xml = U(ReadParts(path)["word/document.xml"]);
    // The pattern runs from the colour through the end of the properties to the text, which ties
    // the automatic colour to the run that was red.
    EXPECT_NE(xml.find(u"<w:color w:val=\"auto\"/></w:rPr><w:t>red"), std::u16string::npos);
    EXPECT_EQ(xml.find(u"FF0000"), std::u16string::npos);
  }
}

// Every real document of the corpus opens, shows all its stories, survives a
// save and opens again.
TEST(StoriesTest, CorpusDocumentsRoundTrip) {
  const char* corpus = std::getenv("ORMI_CORPUS_DIR");
  // The environment variable takes precedence over the folder fixed at build time.
  std::filesystem::path folder = corpus != nullptr ? corpus : ORMI_CORPUS_DIR;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
  TempDir dir;
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".docx") continue;
    SCOPED_TRACE(entry.path().string());
    ++seen;
    // The work is done on a copy, which each document overwrites in turn; the corpus itself is
    // only read.
    std::string copy = dir.Write("copy.docx", engine::ReadWholeFile(entry.path().string()));
    std::size_t paragraphs = 0;
    {
      Application app;
      Document doc = app.Open(U(copy));
      // Edits everywhere: a replacement across whatever runs hold the text,
      // highlighted, and every seventh paragraph deleted.
      auto edit = [&](ParagraphCursor cursor, bool count) {
        // The count restarts for each story, so a story with fewer than seven paragraphs loses
        // none.
        int n = 0;
        while (std::optional<Paragraph> p = cursor.Next()) {
          Range r = p->GetRange();
          std::u16string text = r.Text();
          if (++n % 7 == 0) {
            r.Delete();
            continue;
          }
          if (count) ++paragraphs;
          // The size includes the mark, which takes up to two characters at the end of a cell.
          // With 7 characters and "\r\a" at 5 and 6, positions 1 to 4 are still text; with 6 they
          // would reach into the mark.
          if (text.size() > 6 &&
              text.substr(1, 4).find_first_of(u"\t\v\r\a\f") == std::u16string::npos) {
            // In "Abcdef\r" this finds "bcde" and leaves "A[ok]f". A failed assertion leaves only
            // the lambda, so the other stories are still edited.
            ASSERT_TRUE(r.FindExecute(text.substr(1, 4), u"[ok]"));
            r.SetHighlightColorIndex(kHighlightYellow);
          }
        }
      };
      edit(doc.Paragraphs(), true);
      // The count is asked again on each round, since deleting paragraphs of the main text can
      // have taken shapes with it.
      for (int i = 1; i <= doc.ShapeCount(); ++i) {
        if (doc.Shapes(i).Type() == kShapeTextBox)
          edit(doc.Shapes(i).TextFrameTextRange().Paragraphs(), false);
      }
      // A section that inherits its header or footer leads to the previous section's part, so the
      // same story may be edited more than once.
      for (int i = 1; i <= doc.SectionCount(); ++i) {
        edit(doc.Sections(i).HeaderRange(1).Paragraphs(), false);
        edit(doc.Sections(i).FooterRange(1).Paragraphs(), false);
      }
      app.GetSelection().WholeStory();
      app.GetSelection().SetFontColorIndex(kColorAutomatic);
      doc.Close(kSaveChanges, kOriginalDocumentFormat);
    }
    // When the variable names a folder, the saved result is kept there under the document's own
    // name, replacing that of an earlier run.
    if (const char* keep = std::getenv("ORMI_ENGINE_KEEP_OUTPUT")) {
      std::filesystem::copy_file(copy, std::filesystem::path(keep) / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    Application again;
    Document doc = again.Open(U(copy));
    // Only paragraphs that were not deleted were counted. Of 14, numbers 7 and 14 are deleted and
    // 12 counted, so 12 to 14 may be found now, depending on how many stayed behind empty.
    std::size_t after = 0;
    ParagraphCursor cursor = doc.Paragraphs();
    while (cursor.Next()) ++after;
    // Paragraphs that carry section breaks or end a cell stay, emptied.
    EXPECT_GE(after, paragraphs);
  }
  // A folder that exists but holds no .docx fails here, whereas an absent one skips the test.
  EXPECT_GT(seen, 0);
}

}  // namespace
}  // namespace ormi::word
