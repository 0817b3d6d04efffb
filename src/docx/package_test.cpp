/*
 * Builds small .docx packages in memory, then checks how the engine reads, edits and saves them.
 * Most tests write a package to a temporary directory, open it through Application, change or read
 * the text, close with saving, and reopen the result as a zip to compare its parts. A few call the
 * zip writer, the deflating or the tag counter directly. State does not pass from one test to the
 * next: each makes its own TempDir and Application where it needs them.
 */
#include "docx/package.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"

namespace ormi::word {
namespace {

using engine::testing::ContentTypes;
using engine::testing::DocumentXml;
using engine::testing::MakeDocx;
using engine::testing::ReadParts;
using engine::testing::RootRels;
using engine::testing::TempDir;
using engine::testing::ZipParts;

std::u16string U(const std::string& s) { return Utf16FromUtf8(s); }

// The line breaks and the indentation are the point of this text: a parse and rewrite that dropped
// whitespace would no longer equal it.
const std::string kStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<w:styles "
    "xmlns:w=\"http://schemas.openxmlformats.org/"
    "wordprocessingml/2006/main\">\n  <w:style w:styleId=\"A\"/>\n</w:styles>";

TEST(PackageTest, UntouchedPartsStayByteForByteAndOutputIsDeterministic) {
  TempDir dir;
  std::string input =
      MakeDocx("<w:p><w:r><w:t xml:space=\"preserve\"> &amp;X&amp; </w:t></w:r></w:p>\n  <w:p/>",
               {{"word/styles.xml", kStyles}});
  std::string original = dir.Write("in.docx", input);
  std::string outputs[2];
  // Both rounds start from the same input at the same path, written afresh, so the second does not
  // edit what the first saved. Any difference between the two outputs then comes from saving
  // itself.
  for (std::string& out : outputs) {
    std::string path = dir.Write("out.docx", input);
    Application app;
    Document doc = app.Open(U(path));
    // The search is for the text as read, "&X&", though the part stores it as "&amp;X&amp;".
    doc.Paragraphs().Next()->GetRange().FindExecute(u"&X&", u"y");
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
    out = engine::ReadWholeFile(path);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  engine::ZipReader before(engine::ReadWholeFile(original));
  engine::ZipReader after(outputs[0]);
  const engine::ZipEntry* styles_before = before.Find("word/styles.xml");
  const engine::ZipEntry* styles_after = after.Find("word/styles.xml");
  ASSERT_NE(styles_after, nullptr);
  EXPECT_EQ(after.Read(*styles_after), kStyles);
  // Equal content alone would also hold after inflating and deflating again. The compressed size
  // and the modification time are compared as signs that the stored entry was carried over.
  EXPECT_EQ(styles_after->compressed_size, styles_before->compressed_size);
  EXPECT_EQ(styles_after->mtime, styles_before->mtime);
  // The changed part keeps its declaration, line break and whitespace.
  EXPECT_EQ(after.Read(*after.Find("word/document.xml")),
            DocumentXml("<w:p><w:r><w:t xml:space=\"preserve\"> y </w:t></w:r></w:p>\n  <w:p/>"));
  EXPECT_EQ(after.Entries().front().name, "[Content_Types].xml");
}

// `depth` levels of content controls around one paragraph, inside
// w:document and w:body.
std::string Nested(std::size_t depth) {
  // Each pass adds two levels, w:sdt and w:sdtContent, so an even depth is reached exactly and an
  // odd one is rounded down. Nested(6) gives three pairs. The paragraph, its run and its text come
  // on top of that.
  std::string body;
  for (std::size_t i = 0; i < depth / 2; ++i) body += "<w:sdt><w:sdtContent>";
  body += "<w:p><w:r><w:t>&amp;X&amp;</w:t></w:r></w:p>";
  for (std::size_t i = 0; i < depth / 2; ++i) body += "</w:sdtContent></w:sdt>";
  return body;
}

// A large part is deflated in blocks on several threads while it is
// serialized (past the blocks deflated on the serializing thread itself):
// whatever the pieces the serializer hands over and the number of threads,
// the bytes are the same, they read back as the content through libzip, and
// they are hardly larger than libzip's own deflating.
TEST(PackageTest, ContentDeflatedInBlocksReadsBackTheSameWhateverTheThreads) {
  std::string text;
  // Passes the blocks deflated on the serializing thread by 700 KiB, so that the large content
  // also reaches the other threads.
  const std::size_t size = engine::kInlineDeflateBlocks * engine::kDeflateBlockSize + 700 * 1024;
  for (int i = 0; text.size() < size; ++i) {
    // The multiplication and remainder scatter the numbers (0, 7919, 15838, and at i = 13, 102947
    // % 100003 = 2944), so the lines are not plain repeats of one another.
    text += "<w:p><w:r><w:t>riga " + std::to_string(i * 7919 % 100003) + "</w:t></w:r></w:p>";
  }
  // The same text through Add gives the size that the block-wise result is measured against
  // further down.
  engine::ZipWriter own;
  own.Add("word/document.xml", text, 1700000000);
  const std::size_t own_size = own.Finish().size();
  // Besides the large text, the edge cases: no content, where the producer never calls the sink,
  // and content of exactly one block.
  for (const std::string& content :
       {text, std::string(), std::string(engine::kDeflateBlockSize, 'x')}) {
    // Reset for each content: the first combination of piece size and threads sets the bytes that
    // the other three must repeat.
    std::optional<std::string> first;
    for (auto [piece, threads] :
         {std::pair<std::size_t, unsigned>{1, 1}, {4093, 3}, {1 << 20, 8}, {1 << 20, 1}}) {
      SCOPED_TRACE(::testing::Message() << content.size() << " bytes, pieces " << piece << ", "
                                        << threads << " threads");
      engine::ZipWriter writer;
      writer.AddDeflated("word/document.xml",
                         engine::DeflateWhileProduced(
                             [&](const engine::ContentSink& sink) {
                               for (std::size_t at = 0; at < content.size(); at += piece) {
                                 // The last piece is cut to what is left, so the producer does not
                                 // read past the end of the content.
                                 sink(content.data() + at, std::min(piece, content.size() - at));
                               }
                             },
                             threads),
                         1700000000);
      std::string package = writer.Finish();
      if (!first) first = package;
      EXPECT_EQ(package, *first);
      engine::ZipReader reader(package);
      EXPECT_EQ(reader.Read(*reader.Find("word/document.xml")), content);
      // own_size was measured on the large text, so the one percent allowance means something for
      // that content only.
      if (content == text) {
        EXPECT_LT(package.size(), own_size + own_size / 100);
      }
    }
  }
  // The producer fails after it has already handed over some bytes. Its exception must come out of
  // DeflateWhileProduced as the WordError it was.
  EXPECT_THROW(engine::DeflateWhileProduced([](const engine::ContentSink& sink) {
                 sink("<w:p/>", 6);
                 throw WordError("serializing failed");
               }),
               WordError);
}

TEST(PackageTest, NestingJustWithinTheLimitIsWalkedAndSaved) {
  // w:document, w:body, w:p, w:r and w:t add five levels.
  TempDir dir;
  // With a limit of 1000 this asks for 994 levels, or 497 pairs of content controls. The five
  // around and inside them make 999 elements.
  std::string path = dir.Write("deep.docx", MakeDocx(Nested(engine::kMaxXmlDepth - 6)));
  Application app;
  Document doc = app.Open(U(path));
  int paragraphs = 0;
  for (ParagraphCursor cursor = doc.Paragraphs(); std::optional<Paragraph> p = cursor.Next();) {
    EXPECT_TRUE(p->GetRange().FindExecute(u"&X&", u"y"));
    ++paragraphs;
  }
  // The one paragraph must be reached through all the controls, and reported once, not again for
  // each level around it.
  EXPECT_EQ(paragraphs, 1);
  doc.Close(kSaveChanges, kOriginalDocumentFormat);
  EXPECT_NE(ReadParts(path)["word/document.xml"].find(">y<"), std::string::npos);
}

// Start tags are counted by name wherever they stand in the text, and only
// start tags; text whose bytes do not spell its names out counts as holding
// everything.
TEST(PackageTest, ElementTagsCountsStartTagsByName) {
  // These meet what ElementTags asks of its names: at least four letters long, and all beginning
  // with the same one.
  const std::vector<std::string_view> names = {"w:color", "w:sectPr", "wp:anchor"};
  using Counts = std::vector<std::size_t>;
  // The counts stand in the order of `names` and stop at the limit of 2 passed below, which is why
  // three w:sectPr tags give 2. UTF-16 text gives that limit for every name.
  struct {
    const char* what;
    // The UTF-16 cases pass their length explicitly, since their zero bytes would otherwise end
    // the string after the first character.
    std::string text;
    Counts counts;
  } cases[] = {
      {"none", "<w:p><w:r><w:t>color sectPr</w:t></w:r></w:p>", {0, 0, 0}},
      {"attributes and end tags", "<w:shd w:color=\"auto\"/></w:color></wp:anchor>", {0, 0, 0}},
      {"each, up to two", "<w:color/><w:sectPr><w:sectPr/><w:sectPr/><wp:anchor>", {1, 2, 1}},
      {"a longer name", "<w:colorX/><w:sectPrChange>", {1, 1, 0}},
      {"at the very end", "<a/><w:color", {1, 0, 0}},
      {"cut short", "<a/><w:colo", {0, 0, 0}},
      {"UTF-16", std::string("\xFF\xFE<\0a\0/\0>\0", 10), {2, 2, 2}},
      {"UTF-16 without its mark", std::string("<\0a\0/\0>\0", 8), {2, 2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine::ElementTags(c.text, names, 2), c.counts);
  }
  // A tag at every place within and across blocks of the text.
  for (std::size_t at = 0; at < 70; ++at) {
    SCOPED_TRACE(at);
    // The tag starts at offset at + 2, so it moves from 2 to 71. Between none and four '>' follow
    // it: at 5 the name ends the text, at 9 four bytes come after it.
    const std::string text = "<?" + std::string(at, 'x') + "<wp:anchor" + std::string(at % 5, '>');
    EXPECT_EQ(engine::ElementTags(text, names, 2), (Counts{0, 0, 1}));
  }
}

TEST(PackageTest, UnreadablePackagesThrow) {
  std::string good = MakeDocx("<w:p/>");
  // Complete but for the last entry, whose name climbs out of the package, so the refusal can only
  // come from that name.
  std::string traversal = ZipParts({{"[Content_Types].xml", ContentTypes()},
                                    {"_rels/.rels", RootRels()},
                                    {"word/document.xml", DocumentXml("<w:p/>")},
                                    {"../evil.txt", "x"}});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"not a zip", "hello, this is text"},
      {"truncated", good.substr(0, good.size() / 2)},
      {"no main part",
       ZipParts({{"[Content_Types].xml", ContentTypes()}, {"_rels/.rels", RootRels()}})},
      {"malformed XML", ZipParts({{"[Content_Types].xml", ContentTypes()},
                                  {"_rels/.rels", RootRels()},
                                  {"word/document.xml", "<w:document><w:body><w:p></w:body>"}})},
      {"no body", ZipParts({{"[Content_Types].xml", ContentTypes()},
                            {"_rels/.rels", RootRels()},
                            {"word/document.xml", "<w:document xmlns:w=\"x\"/>"}})},
      {"path traversal", traversal},
      {"no content types",
       ZipParts({{"_rels/.rels", RootRels()}, {"word/document.xml", DocumentXml("<w:p/>")}})},
      {"malformed content types", ZipParts({{"[Content_Types].xml", "<Types"},
                                            {"_rels/.rels", RootRels()},
                                            {"word/document.xml", DocumentXml("<w:p/>")}})},
      {"nested too deeply", MakeDocx(Nested(engine::kMaxXmlDepth))},
      {"empty main part", ZipParts({{"[Content_Types].xml", ContentTypes()},
                                    {"_rels/.rels", RootRels()},
                                    {"word/document.xml", ""}})},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Application for each case keeps a failed open from influencing the next one.
    Application app;
    EXPECT_THROW(app.Open(U(dir.Write("bad.docx", c.bytes))), WordError);
  }
  Application app;
  EXPECT_THROW(app.Open(U(dir.Path("missing.docx"))), WordError);
}

// Parts are parsed in the buffer they are inflated into; one in another
// encoding is converted first, and reads and saves as its UTF-8 form.
TEST(PackageTest, PartsInEveryEncodingReadAndSaveAlike) {
  // The last letter, U+00E8, lies outside ASCII: two bytes in UTF-8 and a different pair in
  // UTF-16, so a wrong or skipped conversion shows in the text read back.
  const std::string utf8 = DocumentXml("<w:p><w:r><w:t>&amp;X&amp; \xc3\xa8</w:t></w:r></w:p>");
  std::string utf16 = "\xff\xfe";
  // Low byte first, to match the mark FF FE: '<' becomes 3C 00 and U+00E8 becomes E8 00.
  for (char16_t c : Utf16FromUtf8(utf8)) {
    utf16.push_back(static_cast<char>(c & 0xff));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  TempDir dir;
  std::optional<std::string> first;
  for (const std::string& text : {utf8, "\xef\xbb\xbf" + utf8, utf16}) {
    SCOPED_TRACE(text.size());
    const std::string path = dir.Write("doc.docx", MakeDocx("", {{"word/document.xml", text}}));
    Application app;
    Document doc = app.Open(U(path));
    EXPECT_EQ(doc.Paragraphs().Next()->GetRange().Text(), u"&X& \u00e8\r");
    doc.Paragraphs().Next()->GetRange().FindExecute(u"&X&", u"y");
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
    const std::string saved = ReadParts(path)["word/document.xml"];
    // Only the text from the root element on is compared, leaving out whatever stands before it.
    // When the root is not found, the clamp yields an empty string and the check below fails,
    // where substr would throw on npos.
    const std::string root = saved.substr(std::min(saved.find("<w:document"), saved.size()));
    EXPECT_NE(root.find(">y \xc3\xa8</w:t>"), std::string::npos);
    if (!first) first = root;
    EXPECT_EQ(root, *first);
  }
}

TEST(PackageTest, RefusesAZipBomb) {
  // Eight MiB of zeros deflate to a few kilobytes. The other entries form an ordinary package, so
  // this one is the reason to refuse it.
  std::string zeros(8u << 20, '\0');
  engine::ZipWriter writer;
  writer.Add("[Content_Types].xml", ContentTypes(), 0);
  writer.Add("_rels/.rels", RootRels(), 0);
  writer.Add("word/document.xml", DocumentXml("<w:p/>"), 0);
  writer.Add("word/media/zeros.bin", std::move(zeros), 0);
  std::string bomb = writer.Finish();
  TempDir dir;
  Application app;
  EXPECT_THROW(app.Open(U(dir.Write("bomb.docx", bomb))), WordError);
}

TEST(PackageTest, CheckingFlagsAreRestoredWithoutTouchingSettings) {
  // Only spelling is marked clean and grammar has no mark, hence the true and false expected after
  // opening.
  const std::string settings =
      "<?xml version=\"1.0\"?><w:settings "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:zoom w:percent=\"100\"/><w:proofState w:spelling=\"clean\"/></w:settings>";
  const std::string rels = engine::testing::Rels(
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
      "Target=\"settings.xml\"/>");
  TempDir dir;
  std::string path =
      dir.Write("t.docx", MakeDocx("<w:p/>", {{"word/settings.xml", settings},
                                              {"word/_rels/document.xml.rels", rels}}));
  {
    Application app;
    Document doc = app.Open(U(path));
    EXPECT_TRUE(doc.SpellingChecked());
    EXPECT_FALSE(doc.GrammarChecked());
    // Spelling goes off and on again, while grammar is set to the value it already had. The flags
    // end as they began, so the settings part must be saved exactly as stored, even though setters
    // were called.
    doc.SetSpellingChecked(false);
    doc.SetGrammarChecked(false);
    doc.SetSpellingChecked(true);
    doc.Close(kSaveChanges, kOriginalDocumentFormat);
    // Close ends the use of the document: the handle still exists, but asking it for paragraphs
    // throws.
    EXPECT_THROW(doc.Paragraphs(), WordError);
  }
  EXPECT_EQ(ReadParts(path)["word/settings.xml"], settings);
}

}  // namespace
}  // namespace ormi::word
