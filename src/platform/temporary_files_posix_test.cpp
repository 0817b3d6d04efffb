// Temporary folders and files on POSIX: their modes, and links inside a tree
// that goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/temporary_files.h"
#include "platform/test_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR at a new folder for each test, so that what the code makes lands there and goes
// with it.
class PosixTemporaryFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing::NewTestFolder("tmpdir");
    ASSERT_FALSE(root_.empty());
    const char* old = std::getenv("TMPDIR");
    // Copied, as setting the variable may invalidate what getenv returned.
    if (old != nullptr) old_ = old;
    testing::SetEnvironmentValue("TMPDIR", root_.c_str());
  }
  void TearDown() override {
    // A variable that was unset is removed again, not set to an empty text.
    testing::SetEnvironmentValue("TMPDIR", old_ ? old_->c_str() : nullptr);
    fs::remove_all(root_);
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
  std::optional<std::string> old_;
};

TEST_F(PosixTemporaryFolderTest, PrivateFoldersAndTemporaryFilesAreForThisUserAlone) {
  const std::optional<std::u16string> folder = CreatePrivateFolder(u"print");
  const std::optional<std::u16string> file = CreateTemporaryFile(u"lettera", u".docx");
  ASSERT_TRUE(folder);
  ASSERT_TRUE(file);
  struct stat st;
  ASSERT_EQ(::stat(Utf8FromUtf16(*folder).c_str(), &st), 0);
  // The mask 07777 takes in the setuid, setgid and sticky bits, so the mode must be exactly 0700.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat(Utf8FromUtf16(*file).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The link inside the tree leads to a folder beside it. A removal that entered the link would
// delete "kept", and one that skipped it would leave "tree/a" not empty, so both expectations are
// needed.
TEST_F(PosixTemporaryFolderTest, ATreeGoesWithoutFollowingItsLinks) {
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
