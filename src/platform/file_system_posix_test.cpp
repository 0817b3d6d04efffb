// The file service on POSIX: file modes and the umask, FIFOs and devices,
// symbolic links, the longest file name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "platform/test_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

using testing::ReadTestFile;

// A TestFolder with the names the tests below use.
class TempFolder : public testing::TestFolder {
 public:
  TempFolder() : TestFolder("files") {}
};

std::string Slurp(const std::string& path) { return ReadTestFile(path); }

std::size_t Entries(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++count;
  }
  return count;
}

pid_t EndedProcess() { return static_cast<pid_t>(testing::EndedProcessId()); }

TEST(FileSystemTest, TemporaryFilesNameTheirWriterBesideTheTarget) {
  const std::string pattern = TemporaryPatternBeside("/some/folder/out.docx");
  EXPECT_EQ(pattern, "/some/folder/.out.docx.ormi-" + std::to_string(getpid()) + "-XXXXXX");
  EXPECT_EQ(TemporaryPatternBeside("out.docx").substr(0, 16), "./.out.docx.ormi");
}

TEST(FileSystemTest, WriteReplacesWholeKeepingTheModeOrFailsWithTheReason) {
  TempFolder folder;
  auto files = CreateFileSystem();
  const std::string kept = folder.Path("kept.docx");
  const std::string fresh = folder.Path("fresh.docx");
  ASSERT_TRUE(files->WriteFile(Utf16FromUtf8(kept), "earlier"));
  ::chmod(kept.c_str(), 0640);
  ASSERT_TRUE(files->WriteFile(Utf16FromUtf8(kept), "later"));
  const mode_t mask = ::umask(027);
  ASSERT_TRUE(files->WriteFile(Utf16FromUtf8(fresh), std::string(100000, 'x')));
  ::umask(mask);
  EXPECT_EQ(Slurp(kept), "later");
  EXPECT_EQ(Slurp(fresh), std::string(100000, 'x'));
  struct stat st;
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(folder.Path("")), 2u);  // no temporary file stays

  const std::string nowhere = folder.Path("no/such/dir/out.docx");
  const FileStatus failed = files->WriteFile(Utf16FromUtf8(nowhere), "x");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error.substr(0, folder.Path("no/such/dir/.out.docx.ormi-").size()),
            folder.Path("no/such/dir/.out.docx.ormi-"));
  EXPECT_TRUE(failed.error.ends_with(": No such file or directory")) << failed.error;
}

TEST(FileSystemTest, AppendToAFullDiskSaysSo) {
  auto files = CreateFileSystem();
  OpenedAppendFile full = files->OpenForAppend(u"/dev/full", false);
  ASSERT_NE(full.file, nullptr) << full.error;
  EXPECT_EQ(full.file->Append("riga\r\n").error, "/dev/full: No space left on device");
}

TEST(FileSystemTest, ReadRefusesWhatIsNoReadableRegularFileWithoutWaiting) {
  TempFolder folder;
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Two gigabytes that take no room: refused by their size, unread.
  const std::string sparse = folder.Path("sparse");
  std::FILE* f = std::fopen(sparse.c_str(), "wb");
  ASSERT_EQ(ftruncate(fileno(f), 2ll << 30), 0);
  std::fclose(f);
  const char* const paths[] = {
      fifo.c_str(),  // no writer: the read must not wait for one
      "/dev/zero",   // a device without end
      "/dev/urandom",
      "/proc/self/mem",  // a regular file whose read fails
      sparse.c_str(),
  };
  auto files = CreateFileSystem();
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const FileContent content = files->ReadFile(Utf16FromUtf8(path), 1 << 20);
    EXPECT_FALSE(content.Ok());
    EXPECT_EQ(content.bytes, "");
  }
}

TEST(FileSystemTest, ALongNameKeepsItsTemporaryWithinTheLongestFileName) {
  TempFolder folder;
  auto files = CreateFileSystem();
  const std::string ended = std::to_string(EndedProcess());
  const std::string e_grave = "\xC3\xA8";  // two bytes in UTF-8
  struct {
    std::string name;
  } cases[] = {
      {std::string(10, 'a')},
      {std::string(231, 'a')},
      {std::string(232, 'a')},
      {std::string(250, 'a') + ".docx"},
      {std::string(255, 'a')},
      {"a" +
       [&] {
         std::string s;
         for (int i = 0; i < 127; ++i) s += e_grave;
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.name.size()) + " bytes");
    const std::string target = folder.Path(c.name);
    const std::string pattern = TemporaryPatternBeside(target);
    const std::string base = pattern.substr(pattern.rfind('/') + 1);
    EXPECT_LE(base.size() - std::to_string(getpid()).size() + 10, 255u) << base;
    EXPECT_EQ(base.substr(base.size() - 7), "-XXXXXX");
    // The name shortened, if at all, at a character's start: valid UTF-8.
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(base)), base);
    // Written, with no temporary left; one a killed run left is removed.
    ASSERT_TRUE(files->WriteFile(Utf16FromUtf8(target), "x"));
    EXPECT_EQ(Entries(folder.Path("")), 1u);
    std::string stale = base;
    stale.replace(stale.rfind(std::to_string(getpid()) + "-XXXXXX"), std::string::npos,
                  ended + "-q1w2e3");
    folder.Touch(stale, 3600);
    RemoveStaleTemporaries(target);
    EXPECT_FALSE(folder.Has(stale));
    std::filesystem::remove(target);
  }
}

TEST(FileSystemTest, SameFileTellsOneFileByAnyOfItsNames) {
  TempFolder folder;
  const std::string file = folder.Touch("in.docx", 0);
  const std::string other = folder.Touch("other.docx", 0);
  std::filesystem::create_symlink(file, folder.Path("link"));
  struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {file, file, true},
      {file, folder.Path("./in.docx"), true},
      {file, folder.Path("link"), true},
      {file, other, false},
      {file, folder.Path("missing"), false},
      {folder.Path("missing"), folder.Path("missing"), false},  // no file to be
  };
  auto files = CreateFileSystem();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " and " + c.b);
    EXPECT_EQ(files->SameFile(Utf16FromUtf8(c.a), Utf16FromUtf8(c.b)), c.same);
  }
}

TEST(FileSystemTest, OnlyARegularFileIsReadOrReplacedAndNoneIsWaitedOn) {
  TempFolder folder;
  auto files = CreateFileSystem();
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = folder.Path("null");
  std::filesystem::create_symlink("/dev/null", device);
  const std::string from = folder.Touch("in.docx", 0);

  // A FIFO no one writes: refused at once, not waited on.
  EXPECT_EQ(files->ReadFile(Utf16FromUtf8(fifo)).error, fifo + ": not a regular file");
  EXPECT_EQ(files->ReadFile(u"/dev/zero").error, "/dev/zero: not a regular file");
  // A FIFO no one reads, and one that is read, are no log; a character
  // device is one on purpose.
  EXPECT_EQ(files->OpenForAppend(Utf16FromUtf8(fifo), false).error,
            fifo + ": No such device or address");
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (bool truncate : {false, true}) {
    EXPECT_EQ(files->OpenForAppend(Utf16FromUtf8(fifo), truncate).error,
              fifo + ": not a regular file");
  }
  ::close(reader);
  OpenedAppendFile null_log = files->OpenForAppend(u"/dev/null", true);
  ASSERT_NE(null_log.file, nullptr) << null_log.error;
  EXPECT_TRUE(null_log.file->Append("riga\r\n"));

  // Only a regular file, or a missing one, is replaced.
  for (const std::string& target : {device, fifo}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(files->WriteFile(Utf16FromUtf8(target), "x").error, target + ": not a regular file");
    EXPECT_EQ(files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(target)).error,
              target + ": not a regular file");
  }
  EXPECT_TRUE(std::filesystem::is_symlink(device));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(Entries(folder.Path("")), 3u);  // no temporary file stays
}

TEST(FileSystemTest, ACopyHasTheModeOfANewFileOrKeepsTheTargets) {
  TempFolder folder;
  auto files = CreateFileSystem();
  const std::string from = folder.Touch("in.docx", 0);
  ::chmod(from.c_str(), 0644);
  const std::string out = folder.Path("out.docx");
  const mode_t mask = ::umask(077);
  const FileStatus fresh = files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(out));
  struct stat st;
  const int fresh_stat = ::stat(out.c_str(), &st);
  ::chmod(out.c_str(), 0640);
  const FileStatus again = files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(out));
  ::umask(mask);
  ASSERT_TRUE(fresh) << fresh.error;
  ASSERT_EQ(fresh_stat, 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);  // not the template's 0644
  ASSERT_TRUE(again) << again.error;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A batch writes many files into one folder: one listing serves the clean-up
// of every target there for a while, and what it listed goes as before.
TEST(FileSystemTest, ReusedListingRemovesTheStaleTemporariesOfEveryTarget) {
  TempFolder folder;
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getppid());
  struct {
    std::string target;
    std::string name;
    std::time_t age;
    bool removed;
  } cases[] = {
      {"a.docx", ".a.docx.ormi-" + ended + "-a1B2c3", 11 * 60, true},
      {"a.docx", ".a.docx.ormi-" + alive + "-a1B2c3", 11 * 60, false},
      {"b.docx", ".b.docx.ormi-" + ended + "-a1B2c3", 11 * 60, true},
      {"b.docx", ".b.docx.ormi-" + ended + "-a1B2c4", 30, false},
      {"c.log", ".c.log.ormi-" + ended + "-a1B2c3", 11 * 60, true},
  };
  for (const auto& c : cases) folder.Touch(c.name, c.age);
  ReuseFolderListings(true);
  for (const auto& c : cases) RemoveStaleTemporaries(folder.Path(c.target));
  // Listed before it was put there with an old time: left to the next listing.
  const std::string late = folder.Touch(".a.docx.ormi-" + ended + "-late00", 3600);
  RemoveStaleTemporaries(folder.Path("a.docx"));
  EXPECT_TRUE(std::filesystem::exists(late));
  ReuseFolderListings(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder.Has(c.name), !c.removed);
  }
  RemoveStaleTemporaries(folder.Path("a.docx"));
  EXPECT_FALSE(std::filesystem::exists(late));
}

// A copy staged for a missing target is one temporary file beside it until
// its final content takes the target's place, or the copy itself does; over
// an existing file it is in the target's place at once, as a copy, and the
// final content replaces it there.
TEST(FileSystemTest, AStagedCopyTakesTheTargetsPlaceOnceWithItsLastContent) {
  TempFolder folder;
  const std::string from = folder.Touch("in.docx", 0);
  const std::u16string target = Utf16FromUtf8(folder.Path("out.docx"));
  auto files = CreateFileSystem();
  for (const bool existed : {false, true}) {
    for (const bool replaced : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (existed ? "over a file, " : "new, ")
                                        << (replaced ? "replaced" : "put in place"));
      if (existed) folder.Touch("out.docx", 0, "earlier");
      std::unique_ptr<StagedCopy> copy = files->StageCopy(Utf16FromUtf8(from), target);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->Bytes(), "x");
      if (existed) {
        EXPECT_EQ(Slurp(folder.Path("out.docx")), "x");
      } else {
        EXPECT_FALSE(folder.Has("out.docx"));
      }
      EXPECT_EQ(Entries(folder.Path("")), 2u);  // the template and the copy or its temporary
      if (replaced) {
        EXPECT_TRUE(copy->Replace("merged"));
      }
      copy.reset();
      EXPECT_EQ(Slurp(folder.Path("out.docx")), replaced ? "merged" : "x");
      EXPECT_EQ(Entries(folder.Path("")), 2u);
      std::filesystem::remove(folder.Path("out.docx"));
    }
  }
  // Nothing is staged from a file that does not exist, onto the template
  // itself, or over what is not a regular file: CopyFile tells why.
  EXPECT_EQ(files->StageCopy(Utf16FromUtf8(folder.Path("missing")), target), nullptr);
  EXPECT_EQ(files->StageCopy(Utf16FromUtf8(from), Utf16FromUtf8(from)), nullptr);
  std::filesystem::create_symlink(from, folder.Path("out.docx"));
  EXPECT_EQ(files->StageCopy(Utf16FromUtf8(from), target), nullptr);
  std::filesystem::remove(folder.Path("out.docx"));
  std::filesystem::create_directory(folder.Path("out.docx"));
  EXPECT_EQ(files->StageCopy(Utf16FromUtf8(from), target), nullptr);
  std::filesystem::remove(folder.Path("out.docx"));
  EXPECT_EQ(Entries(folder.Path("")), 1u);
  EXPECT_EQ(Slurp(from), "x");
}

}  // namespace
}  // namespace ormi
