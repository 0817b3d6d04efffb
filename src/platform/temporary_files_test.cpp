#include "platform/temporary_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text.h"

namespace ormi {
namespace {

namespace fs = std::filesystem;

// TMPDIR set to a folder of the test's own for the test's life.
class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ormi-tmpdir-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    ::setenv("TMPDIR", root_.c_str(), 1);
  }
  void TearDown() override {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    fs::remove_all(root_);
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
  std::optional<std::string> old_;
};

pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status;
  waitpid(child, &status, 0);
  return child;
}

TEST_F(TemporaryFolderTest, APrivateFolderNamesItsProcess) {
  const std::optional<std::u16string> folder = CreatePrivateFolder(u"print");
  ASSERT_TRUE(folder);
  const fs::path path(Utf8FromUtf16(*folder));
  EXPECT_EQ(path.parent_path(), fs::path(root_));
  const std::string name = path.filename();
  const std::string prefix = "ormi-print-" + std::to_string(getpid()) + "-";
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  EXPECT_EQ(name.size(), prefix.size() + 6);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // Its own process runs: it is no one's leftover.
  EXPECT_TRUE(AbandonedPrivateFolders(u"print").empty());
}

TEST_F(TemporaryFolderTest, OnlyTheFoldersOfEndedProcessesAreAbandoned) {
  const std::string ended = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getppid());
  struct {
    std::string name;
    bool folder;
    bool removed;
  } cases[] = {
      {"ormi-print-" + ended + "-a1B2c3", true, true},
      {"ormi-print-" + alive + "-a1B2c3", true, false},   // its run goes on
      {"ormi-print-" + ended + "-a1B2", true, false},     // not a name we make
      {"ormi-print-x" + ended + "-a1B2c3", true, false},  // nor this
      {"ormi-print-" + ended + "-d4E5f6", false, false},  // a file, not a folder
      {"ormi-pdf-" + ended + "-a1B2c3", true, false},     // another kind's
      {"ormi-writer-" + ended + "-a1B2c3", true, false},
  };
  for (const auto& c : cases) {
    if (c.folder) {
      fs::create_directory(Path(c.name));
      std::ofstream(Path(c.name) + "/lettera.docx") << "PK";
      fs::create_directory(Path(c.name) + "/sub");
      std::ofstream(Path(c.name) + "/sub/x") << "x";
    } else {
      std::ofstream(Path(c.name)) << "x";
    }
  }
  RemoveAbandonedPrivateFolders(u"print");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(Path(c.name)), !c.removed);
  }
}

TEST_F(TemporaryFolderTest, ATemporaryFileKeepsItsStemAndExtension) {
  const std::optional<std::u16string> file = CreateTemporaryFile(u"lettera", u".docx");
  ASSERT_TRUE(file);
  const fs::path path(Utf8FromUtf16(*file));
  EXPECT_EQ(path.parent_path(), fs::path(root_));
  const std::string name = path.filename();
  EXPECT_EQ(name.substr(0, 8), "lettera-");
  EXPECT_EQ(name.substr(name.size() - 5), ".docx");
  EXPECT_EQ(name.size(), 8 + 6 + 5u);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(TemporaryFolderTest, ATreeGoesWithoutFollowingItsLinks) {
  fs::create_directories(Path("tree/a/b"));
  fs::create_directory(Path("outside"));
  std::ofstream(Path("outside/kept")) << "x";
  fs::create_directory_symlink(Path("outside"), Path("tree/a/link"));
  RemoveFolderTree(Utf16FromUtf8(Path("tree")));
  EXPECT_FALSE(fs::exists(Path("tree")));
  EXPECT_TRUE(fs::exists(Path("outside/kept")));
}

}  // namespace
}  // namespace ormi
