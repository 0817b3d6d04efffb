/*
 * Plays the part of the other writer against FileReplacement on real files in a temporary folder.
 * The committing tests call Begin, write to the path it reports, call Commit, and then look at the
 * target's content or mode and at the names left in the folder. The listing matters as much as the
 * content, since it shows whether a temporary file stayed behind. Other tests check the targets
 * that Begin must refuse.
 */
#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/text.h"

namespace ormi {
namespace {

namespace fs = std::filesystem;

// Makes a folder of its own with mkdtemp, which replaces the Xs in pattern, and removes it with
// its contents at the end of the scope.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "ormi-replace-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path_); }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // The names in the folder, sorted, joined by blanks.
  std::string Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename());
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
    return joined;
  }

 private:
  std::string path_;
};

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(FileReplacementTest, TheTargetIsReplacedOnlyByAWholeFile) {
  // How the other writer leaves the temporary file, and what becomes of an
  // existing target.
  struct Case {
    const char* name;
    const char* written;  // nullptr: the temporary file is replaced by a folder
    bool committed;
  } cases[] = {
      {"whole", "%PDF-1.7 body", true},
      {"empty", "", false},
      {"not a PDF", "<html>", false},
      {"cut short", "%PD", false},
      {"a folder in its place", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const std::string target = folder.Path("out.pdf");
    Write(target, "earlier");
    ::chmod(target.c_str(), 0640);
    {
      std::unique_ptr<FileReplacement> pdf = FileReplacement::Begin(Utf16FromUtf8(target));
      ASSERT_NE(pdf, nullptr);
      const std::string temporary = Utf8FromUtf16(pdf->TemporaryPath());
      // A rename replaces in one step only within one file system, hence the check for the same
      // folder.
      EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(target).parent_path());
      if (c.written != nullptr) {
        Write(temporary, c.written);
      } else {
        fs::remove(temporary);
        fs::create_directory(temporary);
      }
      EXPECT_EQ(pdf->Commit("%PDF-"), c.committed);
      // The destructor's unlink does not remove a folder, so the test takes it away before the
      // names are compared.
      if (c.written == nullptr) fs::remove(temporary);
    }
    EXPECT_EQ(Read(target), c.committed ? c.written : "earlier");
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Names(), "out.pdf");  // no temporary file stays
  }
}

TEST(FileReplacementTest, ANewTargetGetsTheModeOfANewFile) {
  Folder folder;
  const std::string target = folder.Path("nuovo.pdf");
  // A fixed mask makes the expected mode certain: 0666 without 022 is 0644.
  const mode_t mask = ::umask(022);
  std::unique_ptr<FileReplacement> pdf = FileReplacement::Begin(Utf16FromUtf8(target));
  ASSERT_NE(pdf, nullptr);
  Write(Utf8FromUtf16(pdf->TemporaryPath()), "%PDF-1.4");
  EXPECT_TRUE(pdf->Commit("%PDF-"));
  // A second Commit must be refused, because the temporary file has become the target.
  EXPECT_FALSE(pdf->Commit("%PDF-"));
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(folder.Names(), "nuovo.pdf");
}

TEST(FileReplacementTest, NoTemporaryFileWhereTheFolderCannotTakeOne) {
  Folder folder;
  Write(folder.Path("file"), "x");
  // A missing folder and a file used as one fail when the temporary file is created; the trailing
  // slash and the empty path are turned away before that.
  for (const std::string& target : {folder.Path("missing/out.pdf"), folder.Path("file/out.pdf"),
                                    folder.Path("dir/"), std::string()}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(FileReplacement::Begin(Utf16FromUtf8(target)), nullptr);
  }
  EXPECT_EQ(folder.Names(), "file");
}

TEST(FileReplacementTest, TheFilesToKeepAreNeverReplaced) {
  Folder folder;
  const std::string kept = folder.Path("modello.docx");
  Write(kept, "PK template");
  ASSERT_EQ(::symlink(kept.c_str(), folder.Path("collegamento.pdf").c_str()), 0);
  ASSERT_EQ(::link(kept.c_str(), folder.Path("stesso.pdf").c_str()), 0);
  // The first kept file does not exist and must not stop the comparison with the second.
  const std::u16string keep[] = {u"/nonexistent/out.docx", Utf16FromUtf8(kept)};
  for (const std::string& target : {kept, folder.Path("collegamento.pdf"),
                                    folder.Path("stesso.pdf"), folder.Path("./modello.docx")}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(FileReplacement::Begin(Utf16FromUtf8(target), {keep[0], keep[1]}), nullptr);
  }
  EXPECT_EQ(Read(kept), "PK template");
  EXPECT_EQ(folder.Names(), "collegamento.pdf modello.docx stesso.pdf");
  // An unrelated target is accepted under the same list; the object returned dies at the end of
  // the statement and takes its temporary file with it.
  EXPECT_NE(FileReplacement::Begin(Utf16FromUtf8(folder.Path("altro.pdf")), {keep[0], keep[1]}),
            nullptr);
}

}  // namespace
}  // namespace ormi
