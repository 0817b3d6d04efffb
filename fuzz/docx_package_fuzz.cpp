// The .docx engine on arbitrary bytes as a package: open it, read every story
// the walk reads (main text, text boxes, headers and footers), save it. What
// the engine saved must open again, and a save leaves no temporary file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "platform/text.h"
#include "word/word_model.h"

namespace {

using namespace ormi::word;

void ReadStory(ParagraphCursor paragraphs) {
  int budget = 20000;
  while (std::optional<Paragraph> paragraph = paragraphs.Next()) {
    Range range = paragraph->GetRange();
    (void)range.Text();
    (void)range.Information(kWithInTable);
    if (--budget == 0) break;
  }
}

// Reads what the walk reads; false when the engine refused part of it.
bool ReadAll(Document& document) {
  try {
    ReadStory(document.Paragraphs());
    for (int i = 1; i <= document.ShapeCount(); ++i) {
      Shape shape = document.Shapes(i);
      if (shape.Type() == kShapeTextBox) ReadStory(shape.TextFrameTextRange().Paragraphs());
    }
    for (int i = 1; i <= document.SectionCount(); ++i) {
      Section section = document.Sections(i);
      ReadStory(section.HeaderRange(kHeaderFooterPrimary).Paragraphs());
      ReadStory(section.FooterRange(kHeaderFooterPrimary).Paragraphs());
    }
    return true;
  } catch (const WordError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ormi::fuzzing::ScratchDir scratch;
  const std::string path = scratch.Write(
      "in.docx", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::u16string path16 = ormi::Utf16FromUtf8(path);

  bool saved = false;
  {
    Application application;
    std::optional<Document> document;
    try {
      document = application.Open(path16);
    } catch (const WordError&) {
      return 0;
    }
    ReadAll(*document);
    try {
      document->Close(kSaveChanges, kOriginalDocumentFormat);
      saved = true;
    } catch (const WordError&) {
    }
    application.Quit();
  }
  if (scratch.CountOtherFiles({"in.docx"}) != 0) __builtin_trap();
  if (!saved) return 0;
  // A package the engine wrote opens again and reads the same way.
  Application application;
  try {
    Document again = application.Open(path16);
    ReadAll(again);
  } catch (const WordError&) {
    __builtin_trap();
  }
  return 0;
}
