/*
 * Checks that the in-memory file system fails exactly the steps it is told to, with the path and
 * reason in the error, and that a failed step leaves the stored content unchanged.
 */
#include "platform/fakes.h"

#include <gtest/gtest.h>

#include <string>

namespace ormi::testing {
namespace {

TEST(MemoryFileSystemTest, AFailedStepLeavesTheTargetAsItWas) {
  struct {
    const char* name;
    FileStep step;
  } cases[] = {
      {"write", FileStep::kWrite}, {"sync", FileStep::kSync}, {"rename", FileStep::kRename}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.files[u"/in.docx"] = "template";
    files.files[u"/out.docx"] = "earlier";
    // Steps are counted from this call: the WriteFile below is the first, and the copy, which
    // writes through WriteFile, is the second.
    files.FailStep(c.step, 2);
    EXPECT_TRUE(files.WriteFile(u"/out.docx", "first"));
    const FileStatus failed = files.CopyFile(u"/in.docx", u"/out.docx");
    EXPECT_EQ(failed.error, "/out.docx: No space left on device");
    EXPECT_EQ(files.files[u"/out.docx"], "first");
    EXPECT_TRUE(files.WriteFile(u"/out.docx", "third"));  // only the second fails
    EXPECT_EQ(files.files[u"/out.docx"], "third");
  }
}

TEST(MemoryFileSystemTest, AFailedAppendAddsNothing) {
  MemoryFileSystem files;
  files.files[u"/run.log"] = "earlier\r\n";
  OpenedAppendFile log = files.OpenForAppend(u"/run.log", false);
  ASSERT_NE(log.file, nullptr);
  // The first append still succeeds; the second and every later one fail.
  files.FailStep(FileStep::kAppend, 2, "Input/output error", true);
  EXPECT_TRUE(log.file->Append("uno\r\n"));
  EXPECT_EQ(log.file->Append("due\r\n").error, "/run.log: Input/output error");
  EXPECT_FALSE(log.file->Append("tre\r\n"));
  EXPECT_EQ(files.files[u"/run.log"], "earlier\r\nuno\r\n");
  // The opening of the log above was already counted, so the fault is set at 1 + 1 = 2, the next
  // opening.
  files.FailStep(FileStep::kOpen, 1, "Permission denied");
  EXPECT_EQ(files.OpenForAppend(u"/other.log", true).error, "/other.log: Permission denied");
  EXPECT_EQ(files.ReadFile(u"/run.log", 3).error, "/run.log: larger than 3 bytes");
}

}  // namespace
}  // namespace ormi::testing
