#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/text.h"

namespace ormi {
namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ormi-files-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string Touch(const std::string& name, std::time_t age) const {
    const std::string file = path_ + "/" + name;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("x", f);
    std::fclose(f);
    const std::time_t when = std::time(nullptr) - age;
    utimbuf times{when, when};
    utime(file.c_str(), &times);
    return file;
  }
  bool Has(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status;
  waitpid(child, &status, 0);
  return child;
}

TEST(FileSystemTest, TemporaryFilesNameTheirWriterBesideTheTarget) {
  const std::string pattern = TemporaryPatternBeside("/some/folder/out.docx");
  EXPECT_EQ(pattern, "/some/folder/.out.docx.ormi-" + std::to_string(getpid()) + "-XXXXXX");
  EXPECT_EQ(TemporaryPatternBeside("out.docx").substr(0, 16), "./.out.docx.ormi");
}

TEST(FileSystemTest, OnlyOldTemporariesOfEndedProcessesAreRemoved) {
  TempFolder folder;
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getppid());
  const std::time_t old = 11 * 60, recent = 30;
  struct {
    std::string name;
    std::time_t age;
    bool removed;
  } cases[] = {
      {".out.docx.ormi-" + ended + "-a1B2c3", old, true},
      {".out.docx.ormi-" + ended + "-a1B2c4", recent, false},  // may still be written elsewhere
      {".out.docx.ormi-" + alive + "-a1B2c3", old, false},     // its writer runs
      {".out.docx.ormi-" + ended + "-a1B2", old, false},       // not a name we make
      {".other.docx.ormi-" + ended + "-a1B2c3", old, false},   // another target's
      {".out.docx.ormi-x" + ended + "-a1B2c3", old, false},
      {"out.docx", old, false},
  };
  for (const auto& c : cases) folder.Touch(c.name, c.age);
  RemoveStaleTemporaries(folder.Path("out.docx"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folder.Has(c.name), !c.removed);
  }
}

TEST(FileSystemTest, CopyReplacesTheTargetAndLeavesNoTemporary) {
  TempFolder folder;
  const std::string from = folder.Touch("in.docx", 0);
  const std::string stale =
      folder.Touch(".out.docx.ormi-" + std::to_string(EndedProcess()) + "-zzzzzz", 3600);
  auto files = CreateFileSystem();
  ASSERT_TRUE(files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(folder.Path("out.docx"))));
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
    (void)entry;
    ++count;
  }
  EXPECT_EQ(count, 2u);  // in.docx and out.docx; the stale temporary is gone
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_FALSE(files->CopyFile(Utf16FromUtf8(folder.Path("missing")),
                               Utf16FromUtf8(folder.Path("out.docx"))));
  // Not onto itself, however the path is spelled.
  EXPECT_FALSE(files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(folder.Path("./in.docx"))));
  EXPECT_FALSE(
      files->CopyFile(Utf16FromUtf8(from), Utf16FromUtf8(folder.Path("no/such/dir/out.docx"))));
}

}  // namespace
}  // namespace ormi
