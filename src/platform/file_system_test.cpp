// The file service's behaviour that is the same on every system; what only a
// POSIX or a Windows file system shows is tested in file_system_posix_test.cpp
// and file_system_win32_test.cpp.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/test_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

using testing::EndedProcessId;
using testing::FsPath;
using testing::ReadTestFile;
using testing::TestFolder;
using testing::ThisProcessId;

// The name of a temporary file beside `target` that the process `pid` made.
std::string TemporaryName(const std::string& target, long pid, const std::string& letters) {
  // The pattern ends in this process's id and six X's, so that tail is cut off and another one put
  // on. With own id 4321, pid 77 and letters a1B2c3, ".out.docx.ormi-4321-XXXXXX" loses its last
  // 11 characters and becomes ".out.docx.ormi-77-a1B2c3".
  const std::string pattern = TemporaryPatternBeside(target);
  const std::string own = std::to_string(ThisProcessId()) + "-XXXXXX";
  return FileNameOf(pattern.substr(0, pattern.size() - own.size()) + std::to_string(pid) + "-" +
                    letters);
}

TEST(FileSystemTest, OnlyOldTemporariesOfEndedProcessesAreRemoved) {
  TestFolder folder("files");
  const long ended = EndedProcessId();
  // The first case needs the id of a process that has ended; the test stops here rather than build
  // names from 0.
  ASSERT_NE(ended, 0);
  const std::string out = folder.Path("out.docx");
  const std::string ended_text = std::to_string(ended);
  // In seconds: 660 lies past the ten minutes that Win32 waits after the last write
  // (kStaleSeconds, 600), 30 well within them.
  const std::time_t old = 11 * 60, recent = 30;
  struct {
    std::string name;
    std::time_t age;
    // True only where name, ended writer and age all agree; every other case breaks just one of
    // these, or is the target itself.
    bool removed;
  } cases[] = {
      {TemporaryName(out, ended, "a1B2c3"), old, true},
      {TemporaryName(out, ended, "a1B2c4"), recent, false},  // may still be written elsewhere
      {TemporaryName(out, ThisProcessId(), "a1B2c3"), old, false},  // its writer runs
      {".out.docx.ormi-" + ended_text + "-a1B2", old, false},       // not a name we make
      {".other.docx.ormi-" + ended_text + "-a1B2c3", old, false},   // another target's
      {".out.docx.ormi-x" + ended_text + "-a1B2c3", old, false},
      {"out.docx", old, false},
  };
  // All files exist before the single sweep, so a removal that reaches too far shows up in the
  // other cases.
  for (const auto& c : cases) folder.Touch(c.name, c.age);
  RemoveStaleTemporaries(out);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder.Has(c.name), !c.removed);
  }
}

TEST(FileSystemTest, CopyReplacesTheTargetAndLeavesNoTemporary) {
  TestFolder folder("files");
  const std::string from = folder.Touch("in.docx", 0, "template");
  const std::string out = folder.Path("out.docx");
  // Longer than the new content, so that a copy written in place without cutting the file would
  // leave a tail behind.
  folder.Touch("out.docx", 0, "an older output, longer than the template");
  const long ended = EndedProcessId();
  ASSERT_NE(ended, 0);
  // An hour old and its writer ended: CopyFile itself has to sweep it away, as nothing here calls
  // RemoveStaleTemporaries.
  const std::string stale = folder.Touch(TemporaryName(out, ended, "zzzzzz"), 3600);
  auto files = CreateFileSystem();
  ASSERT_TRUE(files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(out)));
  EXPECT_EQ(ReadTestFile(out), "template");
  EXPECT_EQ(folder.Entries(), 2u);  // in.docx and out.docx; the stale temporary is gone
  EXPECT_FALSE(std::filesystem::exists(FsPath(stale)));
  EXPECT_FALSE(files->CopyFile(Utf16FromUtf8(folder.Path("missing")), Utf16FromUtf8(out)));
  // Not onto itself, however the path is spelled.
  EXPECT_FALSE(files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(folder.Path("./in.docx"))));
  // The source opens, but no temporary can be made in a folder that does not exist.
  EXPECT_FALSE(
      files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(folder.Path("no/such/dir/out.docx"))));
  EXPECT_EQ(ReadTestFile(from), "template");
  // The failed copies left no temporary behind either.
  EXPECT_EQ(folder.Entries(), 2u);
}

TEST(FileSystemTest, ReadIsBoundedAndSaysWhyItFails) {
  TestFolder folder("files");
  const std::string file = folder.Touch("three.txt", 0, "abc");
  struct {
    std::string path;
    // The limit is inclusive: three bytes pass with 3 and fail with 2.
    std::uint64_t max_size;
    std::string bytes;
    std::string error;
  } cases[] = {
      {file, kAnySize, "abc", ""},
      {file, 3, "abc", ""},
      {file, 2, "", file + ": larger than 2 bytes"},
      {folder.Path("missing"), kAnySize, "",
       folder.Path("missing") + ": No such file or directory"},
      {folder.Path(""), kAnySize, "", folder.Path("") + ": not a regular file"},
  };
  auto files = CreateFileSystem();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " at most " + std::to_string(c.max_size));
    const FileContent content = files->ReadFile(Utf16FromUtf8(c.path), c.max_size);
    // An empty error is what marks success, and a failed read must hand back no bytes.
    EXPECT_EQ(content.Ok(), c.error.empty());
    EXPECT_EQ(content.bytes, c.bytes);
    EXPECT_EQ(content.error, c.error);
  }
}

// Another run appending to the same log meanwhile, the log emptied first or
// not: every line lands whole at the end, none over another's.
TEST(FileSystemTest, EveryAppenderWritesAtTheLogsEnd) {
  TestFolder folder("files");
  auto files = CreateFileSystem();
  const std::string log = folder.Touch("run.log", 0, "an earlier run's lines\r\n");
  // The order matters: the first round empties the earlier run's lines, the second keeps the first
  // round's three and adds three more.
  for (bool truncate : {true, false}) {
    SCOPED_TRACE(truncate);
    OpenedAppendFile first = files->OpenForAppend(Utf16FromUtf8(log), truncate);
    // Opened while the first handle is still open, so the two must share the file; both are open
    // before any line is written, as truncating happens on opening.
    OpenedAppendFile second = files->OpenForAppend(Utf16FromUtf8(log), false);
    ASSERT_NE(first.file, nullptr) << first.error;
    ASSERT_NE(second.file, nullptr) << second.error;
    EXPECT_TRUE(first.file->Append("uno\r\n"));
    EXPECT_TRUE(second.file->Append("due\r\n"));
    // A handle that kept its own position would stand at byte 5 after "uno" and write this over
    // "due".
    EXPECT_TRUE(first.file->Append("tre\r\n"));
    // Read meanwhile, as a caller looking at the log does.
    EXPECT_EQ(ReadTestFile(log),
              std::string(truncate ? "" : "uno\r\ndue\r\ntre\r\n") + "uno\r\ndue\r\ntre\r\n");
  }
}

TEST(FileSystemTest, ACopyThatCannotBeWrittenSaysWhy) {
  TestFolder folder("files");
  const std::string from = folder.Touch("in.docx", 0);
  auto files = CreateFileSystem();
  const FileStatus missing =
      files->CopyFile(Utf16FromUtf8(folder.Path("none.docx")), Utf16FromUtf8(folder.Path("o")));
  EXPECT_EQ(missing.error, folder.Path("none.docx") + ": No such file or directory");
  // The message names the target first, then the source; here both are one path.
  const FileStatus itself = files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(from));
  EXPECT_EQ(itself.error, from + ": the same file as " + from);
}

TEST(FileSystemTest, AppendAddsWholeLinesAfterWhatIsThere) {
  TestFolder folder("files");
  auto files = CreateFileSystem();
  const std::u16string log = Utf16FromUtf8(folder.Path("run.log"));
  // The first round also has to create the log, as truncating must work where no file exists yet.
  for (bool truncate : {true, false}) {
    OpenedAppendFile opened = files->OpenForAppend(log, truncate);
    ASSERT_NE(opened.file, nullptr) << opened.error;
    EXPECT_TRUE(opened.file->Append("uno\r\n"));
    EXPECT_TRUE(opened.file->Append("due\r\n"));
  }
  EXPECT_EQ(ReadTestFile(folder.Path("run.log")), "uno\r\ndue\r\nuno\r\ndue\r\n");
  // Opening alone empties the log, without any Append; the handle is gone by the end of this
  // statement, before the file is read.
  EXPECT_TRUE(files->OpenForAppend(log, true).file != nullptr);
  EXPECT_EQ(ReadTestFile(folder.Path("run.log")), "");
  // Opening creates a missing log but not its missing folder.
  const std::string missing = folder.Path("no-such-dir/run.log");
  EXPECT_EQ(files->OpenForAppend(Utf16FromUtf8(missing), false).error,
            missing + ": No such file or directory");
}

}  // namespace
}  // namespace ormi
