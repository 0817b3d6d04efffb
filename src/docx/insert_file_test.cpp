/*
 * Checks file insertion end to end: each test builds packages in memory, writes them to a
 * temporary folder and works through the public Application, Document and Range calls. Where the
 * saved result matters, the document is closed with its changes and the package is read back as a
 * map of part names to contents. The checks then look at raw XML text, so they depend on attribute
 * order and spelling. The fixtures reuse the same ids and part names on both sides on purpose,
 * because keeping them apart is the main thing under test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"

namespace ormi::word {
namespace {

using engine::testing::ContentTypes;
using engine::testing::DocumentXml;
using engine::testing::MakeDocx;
using engine::testing::ReadParts;
using engine::testing::Rels;
using engine::testing::RootRels;
using engine::testing::TempDir;
using engine::testing::ZipParts;

std::u16string U(const std::string& s) { return Utf16FromUtf8(s); }

const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string Styles(const std::string& styles) {
  return "<?xml version=\"1.0\"?><w:styles " + kW + ">" + styles + "</w:styles>";
}

std::string Numbering(const std::string& content) {
  return "<?xml version=\"1.0\"?><w:numbering " + kW + ">" + content + "</w:numbering>";
}

// Every list made here has the same nsid, so source and target collide on it as well as on the
// abstract id. The number format is what tells their lists apart afterwards.
std::string List(int abstract_id, const char* format) {
  return "<w:abstractNum w:abstractNumId=\"" + std::to_string(abstract_id) +
         "\"><w:nsid w:val=\"1111AAAA\"/><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"" + format +
         "\"/></w:lvl></w:abstractNum>";
}

// The file to insert: a list item in its own style, an image, a hyperlink.
std::string Attachment() {
  // The ids are chosen to clash with the target of the first test: list 1, drawing 1 and
  // image1.png exist there too. The page width of 5 is a marker that must not turn up in the
  // result.
  const std::string body =
      "<w:p><w:pPr><w:pStyle w:val=\"Item\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
      "w:val=\"1\"/></w:numPr></w:pPr>"
      "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:r><w:t>first "
      "&amp;V&amp;</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
      "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" "
      "name=\"pic\"/><a:graphic><a:graphicData><pic:pic>"
      "<pic:blipFill><a:blip "
      "r:embed=\"rId7\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></"
      "w:drawing></w:r>"
      "<w:hyperlink r:id=\"rId8\"><w:r><w:t>site</w:t></w:r></w:hyperlink></w:p>"
      "<w:sectPr><w:pgSz w:w=\"5\"/></w:sectPr>";
  // Item is based on Base, which the target also has, and no content names Unused. One file thus
  // covers a style that is copied, one that is kept from the target and one that is left behind.
  return ZipParts(
      {{"[Content_Types].xml",
        ContentTypes("<Default Extension=\"png\" ContentType=\"image/png\"/>")},
       {"_rels/.rels", RootRels()},
       {"word/document.xml", DocumentXml(body)},
       {"word/_rels/document.xml.rels",
        Rels("<Relationship Id=\"rId1\" Type=\"" + kRel +
             "styles\" Target=\"styles.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" +
             kRel +
             "numbering\" Target=\"numbering.xml\"/>"
             "<Relationship Id=\"rId7\" Type=\"" +
             kRel +
             "image\" Target=\"media/image1.png\"/>"
             "<Relationship Id=\"rId8\" Type=\"" +
             kRel + "hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/>")},
       {"word/styles.xml",
        Styles(
            "<w:style w:type=\"paragraph\" w:styleId=\"Item\"><w:basedOn w:val=\"Base\"/></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Base\"/>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Unused\"/>")},
       {"word/numbering.xml",
        Numbering(List(0, "decimal") +
                  "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>")},
       {"word/media/image1.png", "PNGDATA"}});
}

// Follows one attachment through every kind of content it brings. Each clash must end with the
// target's own item unchanged and the inserted one under a new id or name.
TEST(InsertFileTest, DocxBringsItsStylesListsImagesAndLinks) {
  TempDir dir;
  std::string attachment = dir.Write("att.docx", Attachment());
  const std::string body =
      "<w:p><w:r><w:t>before</w:t></w:r></w:p><w:p><w:r><w:t>&amp;&amp;INSERT "
      "&amp;F&amp;</w:t></w:r></w:p>"
      "<w:p><w:r><w:drawing><wp:inline><wp:docPr id=\"1\" "
      "name=\"mine\"/></wp:inline></w:drawing></w:r></w:p><w:sectPr/>";
  // The target's list 1 is a bullet list and its Base style carries the name "mine", so an
  // overwritten or merged definition would show in the saved parts.
  std::string path = dir.Write(
      "t.docx",
      MakeDocx(
          body,
          {{"word/_rels/document.xml.rels", Rels("<Relationship Id=\"rId1\" Type=\"" + kRel +
                                                 "styles\" Target=\"styles.xml\"/>"
                                                 "<Relationship Id=\"rId2\" Type=\"" +
                                                 kRel + "numbering\" Target=\"numbering.xml\"/>")},
           {"word/styles.xml", Styles("<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:name "
                                      "w:val=\"mine\"/></w:style>")},
           {"word/numbering.xml",
            Numbering(List(0, "bullet") +
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>")},
           {"word/media/image1.png", "OURS"}}));
  {
    // The scope ends the application's life before the saved file is read back.
    Application app;
    Document doc = app.Open(U(path));
    ParagraphCursor cursor = doc.Paragraphs();
    cursor.Next();
    // The cursor has now handed out the INSERT paragraph, which is the state InsertFile looks for
    // when it moves cursors on to the new content.
    Range r = cursor.Next()->GetRange();
    r.Delete();
    r.InsertFile(U(attachment));
    // The walk goes on into the inserted content.
    std::vector<std::u16string> rest;
    while (std::optional<Paragraph> p = cursor.Next()) rest.push_back(p->GetRange().Text());
    // Two paragraphs come from the attachment. The last is the target's own picture paragraph,
    // which has no text, so the walk neither repeats nor skips anything.
    EXPECT_EQ(rest, (std::vector<std::u16string>{u"first &V&\r", u"site\r", u"\r"}));
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  auto parts = ReadParts(path);
  const std::string& xml = parts["word/document.xml"];
  EXPECT_EQ(xml.find("INSERT"), std::string::npos);
  EXPECT_EQ(xml.find("w:w=\"5\""), std::string::npos);  // its section break stays behind
  // The target's highest list number is 1, so the inserted item moves from list 1 to list 2.
  EXPECT_NE(xml.find("<w:numId w:val=\"2\"/>"), std::string::npos) << xml;
  // The target already uses drawing id 1, so the inserted picture must have been given another.
  EXPECT_EQ(xml.find("docPr id=\"1\" name=\"pic\""), std::string::npos);
  EXPECT_EQ(parts["word/media/image1.png"], "OURS");
  // The name image1.png is taken, so the copy gets the first free suffix, and both images keep
  // their own bytes.
  EXPECT_EQ(parts["word/media/image1_2.png"], "PNGDATA");
  const std::string& rels = parts["word/_rels/document.xml.rels"];
  EXPECT_NE(rels.find("Target=\"media/image1_2.png\""), std::string::npos) << rels;
  EXPECT_NE(rels.find("Target=\"http://example.com/\" TargetMode=\"External\""), std::string::npos);
  const std::string& styles = parts["word/styles.xml"];
  EXPECT_NE(styles.find("w:styleId=\"Item\""), std::string::npos);
  EXPECT_EQ(styles.find("w:styleId=\"Unused\""), std::string::npos);
  EXPECT_NE(styles.find("<w:name w:val=\"mine\"/>"), std::string::npos);  // ours wins
  const std::string& numbering = parts["word/numbering.xml"];
  // The highest abstract id was 0, so the copy gets 1 and an nsid ending in the same number. The
  // decimal format shows it is the attachment's list and not the target's bullets.
  EXPECT_NE(numbering.find("<w:abstractNum w:abstractNumId=\"1\"><w:nsid "
                           "w:val=\"4F520001\"/><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/>"),
            std::string::npos)
      << numbering;
  EXPECT_NE(numbering.find("<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"),
            std::string::npos);
  // Definitions have to stand ahead of the first num. The closing bracket in the search text keeps
  // it from matching the num's reference to its definition.
  EXPECT_LT(numbering.find("w:abstractNumId=\"1\">"), numbering.find("<w:num w:numId=\"1\">"));
  // Each relationship id in the document resolves.
  EXPECT_NE(xml.find("r:embed=\""), std::string::npos);
  // rId7 is the id in the attachment; finding it here would mean the reference was never mapped.
  EXPECT_EQ(xml.find("r:embed=\"rId7\""), std::string::npos);
}

// Covers the text branch, then a row of files that must each be refused with a WordError while the
// same document stays open.
TEST(InsertFileTest, PlainTextAndUnreadableFiles) {
  TempDir dir;
  // Holds a tab, an empty line, a final line break and the byte E8, which is U+00E8 in
  // Windows-1252.
  std::string text = dir.Write("a.txt", "uno\r\ndue\tt\xE8\r\n\r\ntre\n");
  std::string path =
      dir.Write("t.docx", MakeDocx("<w:p><w:r><w:t>&amp;&amp;IN</w:t></w:r></w:p><w:p/>"));
  Application app;
  Document doc = app.Open(U(path));
  Range r = doc.Paragraphs().Next()->GetRange();
  r.Delete();
  r.InsertFile(U(text));
  std::vector<std::u16string> texts;
  ParagraphCursor cursor = doc.Paragraphs();
  while (std::optional<Paragraph> p = cursor.Next()) texts.push_back(p->GetRange().Text());
  // Four lines give four paragraphs, since the final line break adds none. The fifth entry is the
  // target's own empty paragraph.
  EXPECT_EQ(texts,
            (std::vector<std::u16string>{u"uno\r", u"due\tt\u00E8\r", u"\r", u"tre\r", u"\r"}));
  // The explicit length 3 keeps the NUL inside the binary sample; without it the string would stop
  // at "a" and pass as text. The broken .docx has a valid zip signature, so it gets as far as the
  // package reader. The endless device requires reading to give up by itself.
  struct {
    const char* what;
    std::string path;
  } bad[] = {{"missing", dir.Path("none.docx")},
             {"broken docx", dir.Write("b.docx", "PK\x03\x04garbage")},
             {"binary", dir.Write("c.bin", std::string("a\0b", 3))},
             {"word 97", dir.Write("d.doc", "\xD0\xCF\x11\xE0rest")},
             {"a folder, not a file", dir.Path("")},
             {"a device that never ends", "/dev/zero"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    // The range is fetched anew on each round, which also shows that the document is still usable
    // after the failure before it.
    Range where = doc.Paragraphs().Next()->GetRange();
    EXPECT_THROW(where.InsertFile(U(c.path)), WordError);
  }
}

// The wp:docPr ids of a package, in every part.
std::vector<std::string> DrawingIds(const engine::testing::PartMap& parts) {
  // Searches the raw text, so it finds an id only where it is the first attribute. Duplicates are
  // kept: two drawings sharing an id appear twice in the result. The ids are sorted as strings,
  // which matches number order for the single digits used here.
  std::vector<std::string> ids;
  const std::string tag = "<wp:docPr id=\"";
  for (const auto& [name, xml] : parts) {
    for (std::size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
      const std::size_t start = at + tag.size();
      ids.push_back(xml.substr(start, xml.find('"', start) - start));
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A fresh drawing id, for a picture inserted from a file, is free in the
// whole package: a header's picture keeps its id to itself.
TEST(InsertFileTest, FreshDrawingIdsAreFreeInEveryPart) {
  // Only the id varies, so the final list of ids tells the whole result.
  auto picture = [](int id) {
    return "<w:r><w:drawing><wp:inline><wp:docPr id=\"" + std::to_string(id) +
           "\" name=\"pic\"/></wp:inline></w:drawing></w:r>";
  };
  TempDir dir;
  const std::string attachment =
      dir.Write("att.docx", MakeDocx("<w:p>" + picture(1) + "</w:p><w:p>" + picture(2) + "</w:p>"));
  // The body uses id 4 and the header id 5, the highest in the package. Counting on from the body
  // alone would give 5, which the header already has.
  const std::string path = dir.Write(
      "t.docx",
      MakeDocx("<w:p>" + picture(4) + "</w:p><w:p><w:r><w:t>&amp;&amp;INSERT</w:t></w:r></w:p>" +
                   "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>",
               {{"word/_rels/document.xml.rels", Rels("<Relationship Id=\"rId1\" Type=\"" + kRel +
                                                      "header\" Target=\"header1.xml\"/>")},
                {"word/header1.xml", std::string("<?xml version=\"1.0\"?><w:hdr ") +
                                         engine::testing::kNamespaces + "><w:p>" + picture(5) +
                                         "</w:p></w:hdr>"}}));
  {
    Application app;
    Document doc = app.Open(U(path));
    ParagraphCursor cursor = doc.Paragraphs();
    cursor.Next();
    Range r = cursor.Next()->GetRange();
    r.Delete();
    r.InsertFile(U(attachment));
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
  }
  // Drawings 1 and 2 of the attachment become 6 and 7, while 4 and 5 keep their ids.
  EXPECT_EQ(DrawingIds(ReadParts(path)), (std::vector<std::string>{"4", "5", "6", "7"}));
}

// An insertion that fails takes back what it had added: the package saved
// afterwards is the one saved without it. Each file fails late, with a part,
// its relationship and content type, styles or a namespace already copied.
TEST(InsertFileTest, AFailedInsertionLeavesNothingBehind) {
  // Copying this picture adds an image part, a relationship and a content type, all of which have
  // to disappear again.
  const std::string picture =
      "<w:r><w:drawing><wp:inline><wp:docPr id=\"1\" name=\"pic\"/><a:graphic><a:graphicData>"
      "<pic:pic><pic:blipFill><a:blip r:embed=\"rId7\"/></pic:blipFill></pic:pic>"
      "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  // Names both a style and a list, so styles are already copied by the time the list is looked up.
  const std::string styled_item =
      "<w:p><w:pPr><w:pStyle w:val=\"Item\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
      "w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>";
  // A main part that declares a namespace the target lacks, and uses it.
  const std::string own_namespace =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document " +
      std::string(engine::testing::kNamespaces) + " xmlns:x=\"urn:x\"><w:body><w:p x:mark=\"1\">" +
      picture +
      "</w:p><w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>gone</w:t></w:r></w:hyperlink></w:p>"
      "</w:body></w:document>";
  // Shared by both cases, though neither has every part named here. The first fails while
  // relinking, before styles or numbering are looked up, and the second has no picture that would
  // need rId7.
  const std::string rels = Rels("<Relationship Id=\"rId1\" Type=\"" + kRel +
                                "styles\" Target=\"styles.xml\"/>"
                                "<Relationship Id=\"rId2\" Type=\"" +
                                kRel +
                                "numbering\" Target=\"numbering.xml\"/>"
                                "<Relationship Id=\"rId7\" Type=\"" +
                                kRel + "image\" Target=\"media/image1.png\"/>");
  const std::string styles = Styles(
      "<w:style w:type=\"paragraph\" w:styleId=\"Item\"><w:basedOn w:val=\"Base\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Base\"/>");
  // In the first case x:mark puts a namespace on the target's root and the picture is copied; then
  // rId9, which has no relationship, ends the insertion. In the second, Item and Base are both
  // added, as the target has only Normal, before the cut-off numbering part fails to load.
  struct {
    const char* what;
    engine::testing::PartMap parts;
  } cases[] = {
      {"a picture copied, then a link to a missing relationship",
       {{"[Content_Types].xml",
         ContentTypes("<Default Extension=\"png\" ContentType=\"image/png\"/>")},
        {"_rels/.rels", RootRels()},
        {"word/document.xml", own_namespace},
        {"word/_rels/document.xml.rels", rels},
        {"word/media/image1.png", "PNGDATA"}}},
      {"styles copied, then unreadable numbering",
       {{"[Content_Types].xml", ContentTypes()},
        {"_rels/.rels", RootRels()},
        {"word/document.xml", DocumentXml(styled_item)},
        {"word/_rels/document.xml.rels", rels},
        {"word/styles.xml", styles},
        {"word/numbering.xml", "<w:numbering"}}},
  };
  TempDir dir;
  const std::string target = MakeDocx(
      "<w:p><w:r><w:t>&amp;&amp;INSERT</w:t></w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>",
      {{"word/_rels/document.xml.rels",
        Rels("<Relationship Id=\"rId1\" Type=\"" + kRel + "styles\" Target=\"styles.xml\"/>")},
       {"word/styles.xml", Styles("<w:style w:type=\"paragraph\" w:styleId=\"Normal\"/>")}});
  // The target with its first paragraph deleted, and `insert` tried in its place.
  auto merged = [&](const std::string& insert) {
    // Written afresh for each run, so no run starts from the saved result of another.
    const std::string path = dir.Write("t.docx", target);
    {
      Application app;
      Document doc = app.Open(U(path));
      Range r = doc.Paragraphs().Next()->GetRange();
      r.Delete();
      // An empty name means no insertion at all and gives the result to compare with.
      if (!insert.empty()) {
        EXPECT_THROW(r.InsertFile(U(insert)), WordError);
      }
      // The failed file must leave no block ahead of the paragraph that followed the deleted one.
      EXPECT_EQ(doc.Paragraphs().Next()->GetRange().Text(), u"after\r");
      doc.Close(kSaveChanges, kOriginalDocumentFormat);
    }
    return ReadParts(path);
  };
  // The reference goes through the same open, delete and save steps, so whatever saving itself
  // changes is equal on both sides.
  const engine::testing::PartMap without = merged("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing whole maps catches a leftover in any part, including an extra part, relationship,
    // content type, style or namespace declaration.
    EXPECT_EQ(merged(dir.Write("att.docx", ZipParts(c.parts))), without);
  }
}

}  // namespace
}  // namespace ormi::word
