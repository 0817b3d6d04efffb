// Test support: the Word back-end's steps on a document built in memory. The
// fixture holds a Job on in-memory services (job/job_fixture.h), a package
// made of a few lines of WordprocessingML (docx/docx_fixture.h) written to a
// temporary folder and opened with the engine, and the back-end's state for
// it; Walk runs the walk as the run sequence does, Save closes the document
// with its changes and answers the dump of its runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "docx/docx_fixture.h"
#include "docx/word_model.h"
#include "job/job_fixture.h"
#include "platform/text.h"
#include "word/word_backend_state.h"
#include "word/word_walk.h"

namespace ormi::word::testing {

struct WordFixture : ormi::testing::JobFixture {
  engine::testing::TempDir dir;
  std::string path;
  WordBackendState state{job};

  // Opens a package whose main text is `body`, with any further parts.
  void Open(const std::string& body, engine::testing::PartMap extra = {}) {
    path = dir.Write("documento.docx", engine::testing::MakeDocx(body, std::move(extra)));
    state.WordApplication = std::make_unique<Application>();
    state.WordDocument = state.WordApplication->Open(Utf16FromUtf8(path));
  }
  // The Word back-end walks twice; the second walk finds what the first left.
  void Walk(int walks = 2) {
    for (int i = 0; i < walks && !job.Failed(); ++i) WalkWordDocument(state);
  }
  // Saves and closes the document; the dump of the runs of `part`.
  std::vector<std::string> Save(const std::string& part = "word/document.xml") {
    state.CurrentRange.reset();
    state.CurrentParagraph.reset();
    state.WordDocument->Close(kSaveChanges, kOriginalDocumentFormat);
    state.WordDocument.reset();
    return engine::testing::RunDump(engine::testing::ReadParts(path)[part]);
  }
};

// A paragraph of one run of plain text.
inline std::string P(const std::string& text) {
  return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

}  // namespace ormi::word::testing
