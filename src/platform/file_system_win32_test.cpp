// The file service on Win32: its names of temporary files, the atomic save and
// the copy by a temporary file moved over the target, temporary files made
// exclusively, log appends, and what the system refuses (a read-only target,
// a target another program holds open).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/test_system.h"
#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {
namespace {

using testing::FsPath;
using testing::ReadTestFile;
using testing::TestFolder;

std::wstring WidePath(const std::string& utf8) { return win32::Wide(utf8); }

const std::string kPid = std::to_string(GetCurrentProcessId());

TEST(Win32FileSystemTest, TemporaryFilesAreNamedBesideTheTargetAfterTheirWriter) {
  struct {
    std::string target, pattern, name;
  } cases[] = {
      {"C:\\lavori\\out.docx", "C:\\lavori\\.out.docx.ormi-" + kPid + "-XXXXXX", "out.docx"},
      {"C:/lavori/out.docx", "C:/lavori\\.out.docx.ormi-" + kPid + "-XXXXXX", "out.docx"},
      {"out.docx", ".\\.out.docx.ormi-" + kPid + "-XXXXXX", "out.docx"},
      {"\\\\server\\share\\a b.docx", "\\\\server\\share\\.a b.docx.ormi-" + kPid + "-XXXXXX",
       "a b.docx"},
      {"C:out.docx", "", "out.docx"},  // on drive C:, in its current folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    if (!c.pattern.empty()) {
      EXPECT_EQ(TemporaryPatternBeside(c.target), c.pattern);
    }
    EXPECT_EQ(FileNameOf(c.target), c.name);
  }
}

TEST(Win32FileSystemTest, WriteReplacesTheTargetWholeAndLeavesNoTemporary) {
  TestFolder folder("files");
  auto files = CreateFileSystem();
  const std::string out = folder.Path("lettera \xC3\xA8.docx");  // "lettera è.docx"
  ASSERT_TRUE(files->WriteFile(Utf16FromUtf8(out), std::string(100000, 'x')));
  ASSERT_TRUE(files->WriteFile(Utf16FromUtf8(out), "later"));
  // The name reached the system in UTF-16: the file has it.
  EXPECT_EQ(ReadTestFile(out), "later");
  EXPECT_EQ(folder.Entries(), 1u);

  const std::string nowhere = folder.Path("no/such/dir/out.docx");
  const FileStatus failed = files->WriteFile(Utf16FromUtf8(nowhere), "x");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error, nowhere + ": No such file or directory");
  EXPECT_EQ(folder.Entries(), 1u);
}

// A target the system will not replace: read-only, or held open by another
// program without leave to delete it (a word processor showing it).
TEST(Win32FileSystemTest, ATargetThatCannotBeReplacedIsKeptAndNoTemporaryStays) {
  TestFolder folder("files");
  auto files = CreateFileSystem();
  const std::string from = folder.Touch("in.docx", 0, "template");
  const std::string read_only = folder.Touch("read-only.docx", 0, "kept");
  ASSERT_TRUE(SetFileAttributesW(WidePath(read_only).c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string held = folder.Touch("held.docx", 0, "kept");
  win32::Handle holder(CreateFileW(WidePath(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder.Valid());
  for (const std::string& target : {read_only, held}) {
    SCOPED_TRACE(target);
    const FileStatus written = files->WriteFile(Utf16FromUtf8(target), "merged");
    EXPECT_EQ(written.error, target + ": Permission denied");
    const FileStatus copied = files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(target));
    EXPECT_EQ(copied.error, target + ": Permission denied");
    EXPECT_EQ(ReadTestFile(target), "kept");
    EXPECT_EQ(folder.Entries(), 3u);  // no temporary file stays
  }
  holder.Close();
  SetFileAttributesW(WidePath(read_only).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileSystemTest, TemporaryFilesAreMadeExclusively) {
  TestFolder folder("files");
  const std::string target = folder.Path("out.docx");
  std::set<std::wstring> names;
  for (int i = 0; i < 3; ++i) {
    std::wstring name;
    win32::Handle file(win32::CreateTemporaryBeside(target, name));
    ASSERT_TRUE(file.Valid());
    names.insert(name);
    // Nobody else opens it while it is written.
    win32::Handle other(CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(other.Valid());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(names.size(), 3u);  // each a new file, none opened again
  EXPECT_EQ(folder.Entries(), 3u);
}

TEST(Win32FileSystemTest, AReadOnlyLogOrAFolderIsNoLog) {
  TestFolder folder("files");
  auto files = CreateFileSystem();
  const std::string log = folder.Touch("run.log", 0, "uno\r\ndue\r\ntre\r\n");
  ASSERT_TRUE(SetFileAttributesW(WidePath(log).c_str(), FILE_ATTRIBUTE_READONLY));
  for (bool truncate : {false, true}) {
    SCOPED_TRACE(truncate);
    EXPECT_EQ(files->OpenForAppend(Utf16FromUtf8(log), truncate).error,
              log + ": Permission denied");
  }
  SetFileAttributesW(WidePath(log).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadTestFile(log), "uno\r\ndue\r\ntre\r\n");
  EXPECT_EQ(files->OpenForAppend(Utf16FromUtf8(folder.path()), false).error,
            folder.path() + ": Permission denied");
  // The null device is a log on purpose, emptied or not.
  for (bool truncate : {false, true}) {
    SCOPED_TRACE(truncate);
    OpenedAppendFile null_log = files->OpenForAppend(u"NUL", truncate);
    ASSERT_NE(null_log.file, nullptr) << null_log.error;
    EXPECT_TRUE(null_log.file->Append("riga\r\n"));
  }
}

TEST(Win32FileSystemTest, SameFileTellsOneFileByAnyOfItsNames) {
  TestFolder folder("files");
  const std::string file = folder.Touch("in.docx", 0);
  const std::string other = folder.Touch("other.docx", 0);
  const std::string linked = folder.Path("linked.docx");
  ASSERT_TRUE(CreateHardLinkW(WidePath(linked).c_str(), WidePath(file).c_str(), nullptr));
  std::string backslashed = file;
  for (char& c : backslashed) {
    if (c == '/') c = '\\';
  }
  struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {file, file, true},
      {file, backslashed, true},
      {file, folder.Path("./in.docx"), true},
      {file, folder.Path("IN.DOCX"), true},
      {file, linked, true},
      {file, other, false},
      {file, folder.Path("missing"), false},
      {folder.Path("missing"), folder.Path("missing"), false},  // no file to be
  };
  auto files = CreateFileSystem();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(files->SameFile(Utf16FromUtf8(c.a), Utf16FromUtf8(c.b)), c.same);
  }
  EXPECT_EQ(files->CopyFile(Utf16FromUtf8(file), Utf16FromUtf8(linked)).error,
            linked + ": the same file as " + file);
}

}  // namespace
}  // namespace ormi
