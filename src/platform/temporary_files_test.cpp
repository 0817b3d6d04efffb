/*
 * Checks the names of temporary folders and files and which folders count as abandoned. The
 * fixture moves the temporary folder to an empty one, so leftovers of other runs can't change a
 * result. For the removal, folder names are built by hand from the ids of an ended and a running
 * process, and what is left on disk is compared with what each case expects.
 */
#include "platform/temporary_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/test_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

namespace fs = std::filesystem;

using testing::FsPath;

// The system's temporary folder (TMPDIR, on Windows TMP) set to a folder of
// the test's own for the test's life.
class TemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::NewTestFolder("tmpdir");
    ASSERT_FALSE(root_.empty());
    const char* old = std::getenv(testing::kTemporaryFolderVariable);
    // Kept as a copy, since the variable is overwritten next.
    if (old != nullptr) old_ = old;
    testing::SetEnvironmentValue(testing::kTemporaryFolderVariable, root_.c_str());
  }
  void TearDown() override {
    // The variable goes back before the folder is removed, so it doesn't name a folder that is
    // gone.
    testing::SetEnvironmentValue(testing::kTemporaryFolderVariable, old_ ? old_->c_str() : nullptr);
    fs::remove_all(FsPath(root_));
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
  std::optional<std::string> old_;
};

TEST_F(TemporaryFolderTest, APrivateFolderNamesItsProcess) {
  const std::optional<std::u16string> folder = CreatePrivateFolder(u"print");
  ASSERT_TRUE(folder);
  const fs::path path = FsPath(Utf8FromUtf16(*folder));
  // equivalent compares the folders themselves, so another spelling of the same path passes.
  EXPECT_TRUE(fs::equivalent(path.parent_path(), FsPath(root_)));
  EXPECT_TRUE(fs::is_directory(path));
  const std::string name = path.filename().string();
  const std::string prefix = "ormi-print-" + std::to_string(testing::ThisProcessId()) + "-";
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  // Six characters follow the last dash, as MakerOf demands when it reads the name back.
  EXPECT_EQ(name.size(), prefix.size() + 6);
  // Its own process runs: it is no one's leftover.
  EXPECT_TRUE(AbandonedPrivateFolders(u"print").empty());
}

TEST_F(TemporaryFolderTest, OnlyTheFoldersOfEndedProcessesAreAbandoned) {
  const std::string ended = std::to_string(testing::EndedProcessId());
  const std::string alive = std::to_string(testing::ThisProcessId());
  // Each case but the first breaks one condition, so a removal that drops a check shows under that
  // name.
  struct {
    std::string name;
    bool folder;
    bool removed;
  } cases[] = {
      {"ormi-print-" + ended + "-a1B2c3", true, true},
      {"ormi-print-" + alive + "-a1B2c3", true, false},   // its run goes on (this one)
      {"ormi-print-" + ended + "-a1B2", true, false},     // not a name we make
      {"ormi-print-x" + ended + "-a1B2c3", true, false},  // nor this
      {"ormi-print-" + ended + "-d4E5f6", false, false},  // a file, not a folder
      {"ormi-pdf-" + ended + "-a1B2c3", true, false},     // another kind's
      {"ormi-writer-" + ended + "-a1B2c3", true, false},
  };
  for (const auto& c : cases) {
    if (c.folder) {
      fs::create_directory(FsPath(Path(c.name)));
      // Files and a subfolder inside make the removal go through a tree, as an empty folder would
      // not.
      std::ofstream(FsPath(Path(c.name) + "/lettera.docx")) << "PK";
      fs::create_directory(FsPath(Path(c.name) + "/sub"));
      std::ofstream(FsPath(Path(c.name) + "/sub/x")) << "x";
    } else {
      std::ofstream(FsPath(Path(c.name))) << "x";
    }
  }
  RemoveAbandonedPrivateFolders(u"print");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(FsPath(Path(c.name))), !c.removed);
  }
}

TEST_F(TemporaryFolderTest, ATemporaryFileKeepsItsStemAndExtension) {
  const std::optional<std::u16string> file = CreateTemporaryFile(u"lettera", u".docx");
  ASSERT_TRUE(file);
  const fs::path path = FsPath(Utf8FromUtf16(*file));
  EXPECT_TRUE(fs::equivalent(path.parent_path(), FsPath(root_)));
  const std::string name = path.filename().string();
  EXPECT_EQ(name.substr(0, 8), "lettera-");
  EXPECT_EQ(name.substr(name.size() - 5), ".docx");
  // "lettera-" is 8, the random part 6 and ".docx" 5: 19 in all.
  EXPECT_EQ(name.size(), 8 + 6 + 5u);
  EXPECT_EQ(fs::file_size(path), 0u);
}

}  // namespace
}  // namespace ormi
