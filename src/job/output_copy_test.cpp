#include "job/output_copy.h"

#include <gtest/gtest.h>

#include "job/job_fixture.h"
#include "job/messages.h"
#include "platform/text.h"

namespace ormi {
namespace {

TEST(OutputCopyTest, AFailedCopyGivesItsMessageAndItsCause) {
  struct Case {
    const char* name;
    testing::FileStep step;
    std::string cause;
  } cases[] = {
      {"write", testing::FileStep::kWrite, "No space left on device"},
      {"sync", testing::FileStep::kSync, "Input/output error"},
      {"rename", testing::FileStep::kRename, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::JobFixture f;
    Job& job = f.job;
    testing::MemoryFileSystem& files = f.files;
    files.files[u"/in.docx"] = "template";
    files.files[u"/out.docx"] = "earlier";
    job.settings.FileIn = u" /in.docx ";
    job.settings.FileOut = u"/out.docx";
    files.FailStep(c.step, 1, c.cause);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CopyTemplateToOutput(job));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ormi: /out.docx: " + c.cause + "\n");
    EXPECT_EQ(job.run.CurrentMessage, messages::kOutputCopyFailed);
    EXPECT_EQ(f.Messages(),
              (std::vector<std::u16string>{std::u16string(messages::kOutputCopyFailed)}));
    EXPECT_EQ(files.files[u"/out.docx"], "earlier");
  }
}

TEST(OutputCopyTest, TheTemplateReplacesTheOutput) {
  testing::JobFixture f;
  Job& job = f.job;
  testing::MemoryFileSystem& files = f.files;
  files.files[u"/in.docx"] = "template";
  files.files[u"/out.docx"] = "earlier";
  job.settings.FileIn = u"/in.docx";
  job.settings.FileOut = u" /out.docx";
  EXPECT_TRUE(CopyTemplateToOutput(job));
  EXPECT_EQ(job.settings.FileOut, u"/out.docx");
  EXPECT_EQ(files.files[u"/out.docx"], "template");
  EXPECT_FALSE(job.Failed());
}

// The checks come in a fixed order, each with its own message, the same for
// both back-ends; a failed check leaves the output as it was.
TEST(OutputCopyTest, EachCheckHasItsMessage) {
  struct {
    std::u16string file_in;
    std::u16string file_out;
    std::u16string message;
  } cases[] = {
      {u"  ", u"/out.docx", u"Errore - Manca il nome del file di Input"},
      {u"", u"", u"Errore - Manca il nome del file di Input"},
      {u"/assente.docx", u"/out.docx", u"Errore - File di Input inesistente"},
      {u"/assente.docx", u"", u"Errore - File di Input inesistente"},
      {u"/in.docx", u" ", u"Errore - Manca il nome del file di Output"},
      {u"/in.docx", u"/manca/out.docx", u"Errore - Copia nel file di Output non riuscita"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8FromUtf16(c.file_in + u" -> " + c.file_out));
    testing::JobFixture f;
    f.files.files[u"/in.docx"] = "template";
    f.files.files[u"/out.docx"] = "earlier";
    if (c.file_out == u"/manca/out.docx") f.files.FailCopies();
    f.job.settings.FileIn = c.file_in;
    f.job.settings.FileOut = c.file_out;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CopyTemplateToOutput(f.job));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.job.run.CurrentMessage, c.message);
    EXPECT_EQ(f.Messages(), std::vector<std::u16string>{c.message});
    EXPECT_EQ(f.files.files[u"/out.docx"], "earlier");
  }
}

}  // namespace
}  // namespace ormi
