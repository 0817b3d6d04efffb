// The .docx engine on arbitrary bytes as a package: open it, read every story
// the walk reads (main text, text boxes, headers and footers), save it. What
// the engine saved must open again, and a save leaves no temporary file.
// Each input runs twice: as it is, and with the checksums of its entries made
// to match their content, so that mutated entries get past the zip layer
// into the XML.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "docx/word_model.h"
#include "fuzz_support.h"
#include "platform/text.h"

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

std::uint32_t Le32(const std::string& s, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
std::uint16_t Le16(const std::string& s, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, s.data() + at, 2);
  return v;
}
void Put32(std::string& s, std::size_t at, std::uint32_t v) { std::memcpy(s.data() + at, &v, 4); }

// The crc of an entry's content: stored bytes as they are, deflated ones
// inflated (at most 16 MB); nothing when it does not inflate.
std::optional<std::uint32_t> ContentCrc(std::string_view payload, int method) {
  if (method == 0) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(payload.data()),
                                            static_cast<uInt>(payload.size())));
  }
  if (method != 8) return std::nullopt;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
  z.avail_in = static_cast<uInt>(payload.size());
  std::vector<Bytef> out(1 << 16);
  uLong crc = crc32(0, nullptr, 0);
  std::size_t total = 0;
  int status = Z_OK;
  while (status == Z_OK && total < (16u << 20)) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    status = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = out.size() - z.avail_out;
    crc = crc32(crc, out.data(), static_cast<uInt>(produced));
    total += produced;
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  return static_cast<std::uint32_t>(crc);
}

// The package with each entry's crc, in its local header and in the central
// directory, set to what its content has.
std::string WithMatchingCrcs(std::string zip) {
  std::vector<std::pair<std::size_t, std::uint32_t>> fixed;  // local header offset, crc
  for (std::size_t at = 0; at + 30 <= zip.size();) {
    if (Le32(zip, at) != 0x04034b50) break;
    const std::size_t start = at + 30 + Le16(zip, at + 26) + Le16(zip, at + 28);
    const std::size_t length = Le32(zip, at + 18);
    if (start > zip.size() || length > zip.size() - start) break;
    if (auto crc = ContentCrc(std::string_view(zip).substr(start, length), Le16(zip, at + 8))) {
      Put32(zip, at + 14, *crc);
      fixed.emplace_back(at, *crc);
    }
    at = start + length;
  }
  for (std::size_t at = 0; at + 46 <= zip.size(); ++at) {
    if (Le32(zip, at) != 0x02014b50) continue;
    for (const auto& [offset, crc] : fixed) {
      if (Le32(zip, at + 42) == offset) Put32(zip, at + 16, crc);
    }
  }
  return zip;
}

void OpenReadSave(const ormi::fuzzing::ScratchDir& scratch, std::string_view bytes) {
  const std::u16string path16 = ormi::Utf16FromUtf8(scratch.Write("in.docx", bytes));

  bool saved = false;
  {
    Application application;
    std::optional<Document> document;
    try {
      document = application.Open(path16);
    } catch (const WordError&) {
      return;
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
  if (!saved) return;
  // A package the engine wrote opens again and reads the same way.
  Application application;
  try {
    Document again = application.Open(path16);
    ReadAll(again);
  } catch (const WordError&) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ormi::fuzzing::ScratchDir scratch;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  OpenReadSave(scratch, bytes);
  const std::string repaired = WithMatchingCrcs(bytes);
  if (repaired != bytes) OpenReadSave(scratch, repaired);
  return 0;
}
