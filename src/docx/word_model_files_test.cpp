// The engine reads and writes documents only through the file service it is
// given: a failing one shows what a failed open or save does.
#include <gtest/gtest.h>

#include <string>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"
#include "platform/fakes.h"

namespace ormi::word {
namespace {

using ormi::testing::FileStep;
using ormi::testing::MemoryFileSystem;

// One paragraph of one run; once parsed, its text reads Caro &NOME&, so the old content can be
// told from the Caro Rossi that the save test writes.
const std::string kBody = "<w:p><w:r><w:t>Caro &amp;NOME&amp;</w:t></w:r></w:p>";

// Opens the bytes through a file service and an application of its own, so the text comes from the
// package alone and not from the state of the document under test. The package must hold at least
// one paragraph, as Next() is used untested.
std::u16string FirstParagraph(const std::string& package) {
  MemoryFileSystem files;
  files.files[u"/letto.docx"] = package;
  Application application(files);
  return application.Open(u"/letto.docx").Paragraphs().Next()->GetRange().Text();
}

TEST(DocumentFilesTest, AFailedSaveKeepsTheEarlierFileAndSaysWhy) {
  struct Case {
    const char* name;
    FileStep step;
    std::string reason;
    bool closing;
  } cases[] = {
      {"write", FileStep::kWrite, "No space left on device", false},
      {"flush", FileStep::kSync, "Input/output error", false},
      {"rename", FileStep::kRename, "Permission denied", false},
      {"close with changes", FileStep::kWrite, "Disk quota exceeded", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    const std::string original = engine::testing::MakeDocx(kBody);
    files.files[u"/out.docx"] = original;
    Application application(files);
    Document document = application.Open(u"/out.docx");
    document.Paragraphs().Next()->GetRange().SetText(u"Caro Rossi");
    // Set after the open and the edit, so that the failing step belongs to the save.
    files.FailStep(c.step, 1, c.reason);
    try {
      if (c.closing) {
        document.Close(kSaveChanges, kOriginalDocumentFormat);
      } else {
        document.Save();
      }
      ADD_FAILURE() << "the save did not fail";
    } catch (const WordError& e) {
      EXPECT_EQ(std::string(e.what()), "/out.docx: " + c.reason);
    }
    // The whole package is compared byte for byte, so a partly written file would show as well as
    // a replaced one.
    EXPECT_EQ(files.files[u"/out.docx"], original);
    // Saving the same document again shows that the edit outlived the failure. The text read back
    // ends in \r, the paragraph mark.
    if (!c.closing) {
      document.Save();  // the service works again
      EXPECT_EQ(FirstParagraph(files.files[u"/out.docx"]), u"Caro Rossi\r");
    }
  }
}

TEST(DocumentFilesTest, AnOpenThatCannotReadSaysWhy) {
  MemoryFileSystem files;
  // Starts with the signature of a zip entry, but what follows is no archive: the read succeeds
  // and the parsing fails.
  files.files[u"/rotto.docx"] = "PK\x03\x04 not a package";
  Application application(files);
  struct {
    std::u16string path;
    std::string detail;
  } cases[] = {
      {u"/manca.docx", "/manca.docx: No such file or directory"},
      {u"/rotto.docx", "not a zip package: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    try {
      application.Open(c.path);
      ADD_FAILURE() << "the open did not fail";
    } catch (const WordError& e) {
      // Only a prefix as long as the expected text is compared, which leaves the wording after
      // "not a zip package: " open.
      EXPECT_EQ(std::string(e.what()).substr(0, c.detail.size()), c.detail);
    }
  }
}

}  // namespace
}  // namespace ormi::word
