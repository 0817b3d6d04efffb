// Directive paragraphs in Writer, and the Writer side of "&&INSERT": the file
// is loaded hidden in the run's office, its whole content copied through the
// office's clipboard and pasted over the directive paragraph.
#include "template/directive.h"
#include "writer/uno_url.h"
#include "writer/writer_session.h"

namespace ormi {
namespace {

class WriterDirectiveHost : public DirectiveHost {
 public:
  WriterDirectiveHost(WriterSession& session, const UnoTextElement& paragraph)
      : session_(session), paragraph_(paragraph) {}

  // The walk removes the paragraph once the handler returns.
  void RemoveParagraph() override { session_.dispose_current = true; }

  bool InsertFile(const std::u16string& path) override {
    std::optional<std::u16string> url = FileUrlFromPath(path);
    if (!url || !session_.job.files.FileExists(path)) return false;
    UnoDocument inserted;
    bool pasted = false;
    try {
      inserted =
          UnoDocument::Load(session_.office->Desktop(), *url,
                            MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))}));
      const auto& helper = session_.office->DispatchHelper();
      auto source = inserted.Frame();
      pasted = ExecuteDispatch(helper, source, ".uno:SelectAll") &&
               ExecuteDispatch(helper, source, ".uno:SelectAll") &&
               ExecuteDispatch(helper, source, ".uno:Copy");
      if (pasted) {
        // The content takes the directive paragraph's place: the paste
        // replaces the paragraph's text, selected by the view cursor.
        session_.view_cursor.GotoRange(paragraph_.Start(), false);
        session_.view_cursor.GotoRange(paragraph_.End(), true);
        pasted = ExecuteDispatch(helper, session_.document.Frame(), ".uno:Paste");
      }
    } catch (...) {
      pasted = false;
    }
    try {
      if (inserted.IsValid()) inserted.Close(true);
    } catch (...) {
      pasted = false;
    }
    if (!pasted) return false;
    session_.job.run.RepeatWalk = true;
    // The paragraph now holds the first pasted paragraph; it goes only when
    // the paste left the directive text in place (an empty file).
    try {
      std::u16string text = paragraph_.GetString();
      if (text.compare(0, 4, u"&&IN") == 0) session_.dispose_current = true;
    } catch (...) {
    }
    return true;
  }

 private:
  WriterSession& session_;
  const UnoTextElement& paragraph_;
};

}  // namespace

void DispatchWriterDirective(WriterSession& session, const UnoTextElement& paragraph,
                             const std::u16string& text) {
  WriterDirectiveHost host(session, paragraph);
  DispatchDirective(session.job, host, text);
}

}  // namespace ormi
