/*
 * Drives OpenWordDocument and CloseWordDocument through a faked file service, once with a save
 * that fails and once with a template that cannot be parsed. Both tests check the two channels of
 * a failure: the message left in job.run and the single line sent to standard error.
 */
#include "word/word_lifecycle.h"

#include <gtest/gtest.h>

#include <string>

#include "docx/docx_fixture.h"
#include "job/job_fixture.h"
#include "job/messages.h"
#include "word/word_backend_state.h"

namespace ormi::word {
namespace {

using ormi::testing::FileStep;

// The open and close steps on the run's file service: what fails there is
// the step's message, and the service's or the engine's reason goes to
// standard error beside it.
class WordLifecycleFilesTest : public ::testing::Test, protected ormi::testing::JobFixture {
 protected:
  // The base fixtures are built before `state`, and the paths are set only here, so they reach the
  // steps through the job that `state` was given.
  void SetUp() override {
    job.settings.FileIn = u"/modello.docx";
    job.settings.FileOut = u"/uscita.docx";
  }
  WordBackendState state{job};
};

TEST_F(WordLifecycleFilesTest, AFailedSaveOnCloseGivesTheMessageAndTheReason) {
  files.files[u"/modello.docx"] =
      engine::testing::MakeDocx("<w:p><w:r><w:t>Caro</w:t></w:r></w:p>");
  OpenWordDocument(state);
  ASSERT_FALSE(job.Failed());
  // Kept to show at the end that the failed save left the opened copy's bytes as they were.
  const std::string copied = files.files[u"/uscita.docx"];
  // Armed only after the open has succeeded, so that the failure falls on the close.
  files.FailStep(FileStep::kRename, 1, "No space left on device");
  ::testing::internal::CaptureStderr();
  CloseWordDocument(state);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ormi: /uscita.docx: No space left on device\n");
  EXPECT_EQ(job.run.CurrentMessage, messages::kCloseFailed);
  EXPECT_EQ(files.files[u"/uscita.docx"], copied);
}

TEST_F(WordLifecycleFilesTest, ATemplateTheEngineRefusesGivesTheMessageAndTheReason) {
  // The paragraph is still open when the body ends, so the XML is not well formed.
  files.files[u"/modello.docx"] = engine::testing::ZipParts(
      {{"[Content_Types].xml", engine::testing::ContentTypes()},
       {"_rels/.rels", engine::testing::RootRels()},
       {"word/document.xml", "<w:document><w:body><w:p></w:body></w:document>"}});
  ::testing::internal::CaptureStderr();
  OpenWordDocument(state);
  const std::string detail = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(job.run.CurrentMessage, messages::kWordCannotOpen);
  // The prefix is 42 characters long; the parser's own wording after it is left free.
  EXPECT_EQ(detail.substr(0, 42), "ormi: malformed XML in word/document.xml: ") << detail;
  EXPECT_EQ(detail.back(), '\n');
  // The first newline is also the last character, so the reason takes exactly one line.
  EXPECT_EQ(detail.find('\n'), detail.size() - 1);
}

}  // namespace
}  // namespace ormi::word
