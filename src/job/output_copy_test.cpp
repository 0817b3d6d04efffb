/*
 * Runs the template copy on in-memory files and compares what the user is told, what goes to
 * standard error and what the output file holds afterwards. Failures are forced at single steps of
 * the file system, or by giving the log and the output one name. The last test covers the
 * successful copy.
 */
#include "job/output_copy.h"

#include <gtest/gtest.h>

#include "job/job_fixture.h"
#include "job/messages.h"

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
    testing::JobFixture fixture;
    auto& [display, files, reporter, job] = fixture;
    // Both files exist beforehand, so a failed copy has earlier content it could damage.
    files.files[u"/in.docx"] = "template";
    files.files[u"/out.docx"] = "earlier";
    job.settings.FileIn = u" /in.docx ";
    job.settings.FileOut = u"/out.docx";
    // Makes the first use of this step fail with the given cause.
    files.FailStep(c.step, 1, c.cause);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CopyTemplateToOutput(job));
    // The case supplies the cause alone; the expected line also carries the program's prefix and
    // the output's path.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ormi: /out.docx: " + c.cause + "\n");
    EXPECT_EQ(job.run.CurrentMessage, messages::kOutputCopyFailed);
    EXPECT_EQ(display.record.message_lines,
              (std::vector<std::u16string>{std::u16string(messages::kOutputCopyFailed)}));
    // Even a failure at the rename must leave the earlier output whole.
    EXPECT_EQ(files.files[u"/out.docx"], "earlier");
  }
}

TEST(OutputCopyTest, TheOpenLogIsNeverReplaced) {
  testing::JobFixture fixture;
  auto& [display, files, reporter, job] = fixture;
  files.files[u"/in.docx"] = "template";
  job.settings.FileIn = u"/in.docx";
  job.settings.FileOut = u"/out.docx";
  job.settings.FileLog = u"/out.docx";
  // Opening the log first puts it at the output's name, the state the check looks for.
  ASSERT_TRUE(reporter.OpenLog(files, job.settings.FileLog, true));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CopyTemplateToOutput(job));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(job.run.CurrentMessage, messages::kOutputCopyFailed);
  reporter.CloseLog();
  // With the log open, the failure message goes into that very file, so its one line shows that
  // the log is still there and was not overwritten by the template.
  EXPECT_EQ(files.files[u"/out.docx"], "Errore - Copia nel file di Output non riuscita\r\n");
}

TEST(OutputCopyTest, TheTemplateReplacesTheOutput) {
  testing::JobFixture fixture;
  auto& [display, files, reporter, job] = fixture;
  files.files[u"/in.docx"] = "template";
  files.files[u"/out.docx"] = "earlier";
  job.settings.FileIn = u"/in.docx";
  job.settings.FileOut = u" /out.docx";
  EXPECT_TRUE(CopyTemplateToOutput(job));
  EXPECT_EQ(job.settings.FileOut, u"/out.docx");
  EXPECT_EQ(files.files[u"/out.docx"], "template");
  EXPECT_FALSE(job.Failed());
}

}  // namespace
}  // namespace ormi
