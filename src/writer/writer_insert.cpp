// Directive paragraphs in Writer, and the Writer side of "&&INSERT": the file
// is read and checked first (a regular file within the package limits), then
// loaded hidden in the run's office, its whole content copied through the
// office's clipboard and pasted in place of the directive paragraph's text.
#include "office/package_limits.h"
#include "office/uno_url.h"
#include "platform/file_system.h"
#include "template/directive.h"
#include "writer/writer_session.h"

namespace ormi {
namespace {

// Each walk visits what the walk before it pasted, so the walk number is the
// depth of the insertion: files that insert each other, or the template
// itself, would go on until the run's bound on walks and stop there without
// a word. An insertion this deep fails instead, well within that bound.
constexpr int kMaxInsertionDepth = 50;

// The file as the office may be given it: a regular file of at most the
// package size limit, read without waiting on a FIFO or a device, and, when
// it is a package, one whose entries hold what they declare within the
// limits (the office would trust its headers and inflate a bomb).
bool CheckedForOffice(WriterSession& session, const std::u16string& path) {
  const FileContent content = session.job.files.ReadFile(path, kMaxPackageInflatedSize);
  if (!content) return false;
  session.inserted_bytes_this_walk += content.bytes.size();
  if (++session.insertions_this_walk > kMaxInsertionsPerWalk ||
      session.inserted_bytes_this_walk > kMaxInsertedBytesPerWalk ||
      session.walks > kMaxInsertionDepth) {
    return false;
  }
  return PackageWithinLimits(content.bytes);
}

// A document whose body is one empty paragraph, with no frame or picture.
bool IsEmpty(const UnoDocument& document) {
  if (document.DrawObjectCount() != 0) return false;
  UnoTextEnumeration elements = document.BodyText().Enumerate();
  if (!elements.HasMoreElements()) return true;
  UnoTextElement first = elements.NextElement();
  return !elements.HasMoreElements() && first.IsParagraph() && first.GetString().empty();
}

class WriterDirectiveHost : public DirectiveHost {
 public:
  WriterDirectiveHost(WriterSession& session, const UnoTextElement& paragraph)
      : session_(session), paragraph_(paragraph) {}

  // The walk removes the paragraph once the handler returns.
  void RemoveParagraph() override { session_.dispose_current = true; }

  bool InsertFile(const std::u16string& path) override {
    std::optional<std::u16string> url = FileUrlFromPath(path);
    if (!url || !session_.job.files.FileExists(path) || !CheckedForOffice(session_, path)) {
      return false;
    }
    UnoDocument inserted;
    bool done = false;
    try {
      const std::u16string directive = paragraph_.GetString();
      inserted =
          UnoDocument::Load(session_.office->Desktop(), *url,
                            MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))}));
      if (IsEmpty(inserted)) {
        // Nothing to paste (and a copy of nothing would leave the clipboard
        // as it was): the directive paragraph just goes.
        session_.dispose_current = true;
        done = true;
      } else {
        const auto& helper = session_.office->DispatchHelper();
        auto source = inserted.Frame();
        done = ExecuteDispatch(helper, source, ".uno:SelectAll") &&
               ExecuteDispatch(helper, source, ".uno:SelectAll") &&
               ExecuteDispatch(helper, source, ".uno:Copy");
        if (done) {
          // The content takes the directive paragraph's place: the paste
          // replaces the paragraph's text, selected by the view cursor. The
          // paragraph itself then holds pasted content and stays.
          session_.view_cursor.GotoRange(paragraph_.Start(), false);
          session_.view_cursor.GotoRange(paragraph_.End(), true);
          session_.pasted = true;
          done = ExecuteDispatch(helper, session_.document.Frame(), ".uno:Paste") &&
                 paragraph_.GetString() != directive;
        }
      }
    } catch (...) {
      done = false;
    }
    try {
      if (inserted.IsValid()) inserted.Close(true);
    } catch (...) {
      done = false;
    }
    if (done) session_.job.run.RepeatWalk = true;
    return done;
  }

 private:
  WriterSession& session_;
  const UnoTextElement& paragraph_;
};

}  // namespace

void DispatchWriterDirective(WriterSession& session, const UnoTextElement& paragraph,
                             const std::u16string& text) {
  WriterDirectiveHost host(session, paragraph);
  DispatchDirective(session.job, session.blocks, host, text);
}

}  // namespace ormi
