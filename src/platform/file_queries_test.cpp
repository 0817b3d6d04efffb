#include "platform/file_queries.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace ormi {
namespace {

namespace fs = std::filesystem;

class FileQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ormi-queries-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
};

TEST_F(FileQueriesTest, AFolderListsItsNamesOnlyAndAnEntryIsItself) {
  std::ofstream(Path("letter.docx")) << "12345";
  fs::create_directory(Path("folder"));
  fs::create_symlink(Path("letter.docx"), Path("link"));

  std::vector<std::string> names = FolderEntryNames(root_);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "letter.docx", "link"}));
  EXPECT_TRUE(FolderEntryNames(Path("missing")).empty());

  EXPECT_EQ(FileSize(Path("letter.docx")), 5u);
  EXPECT_EQ(FileSize(Path("link")), 5u) << "a link is followed for its size";
  EXPECT_FALSE(FileSize(Path("missing")));

  struct Case {
    const char* name;
    bool regular;
  };
  for (const Case& c : {Case{"letter.docx", true}, Case{"folder", false}, Case{"link", false}}) {
    SCOPED_TRACE(c.name);
    const std::optional<EntryFacts> facts = FactsOfEntry(Path(c.name));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->regular, c.regular);
    EXPECT_TRUE(facts->owned_by_this_user);
  }
  EXPECT_FALSE(FactsOfEntry(Path("missing")));

  EXPECT_TRUE(RemoveFile(Path("link")));
  EXPECT_TRUE(fs::exists(Path("letter.docx"))) << "the link goes, not what it names";
  EXPECT_FALSE(RemoveFile(Path("link")));
}

TEST(AbsolutePathTest, TakesOutDotsAsWritten) {
  const std::string here = fs::current_path().string();
  struct Case {
    std::string path;
    std::string absolute;
  };
  for (const Case& c : {Case{"/a/./b/../c.docx", "/a/c.docx"}, Case{"x/y.docx", here + "/x/y.docx"},
                        Case{"./z.docx", here + "/z.docx"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AbsolutePath(c.path), c.absolute);
  }
}

TEST(EnvironmentValueTest, UnsetIsNoneAndEmptyIsEmpty) {
  ::setenv("ORMI_QUERIES_TEST", "", 1);
  EXPECT_EQ(EnvironmentValue("ORMI_QUERIES_TEST"), std::string());
  ::setenv("ORMI_QUERIES_TEST", "/usr/bin:/bin", 1);
  EXPECT_EQ(EnvironmentValue("ORMI_QUERIES_TEST"), std::string("/usr/bin:/bin"));
  ::unsetenv("ORMI_QUERIES_TEST");
  EXPECT_FALSE(EnvironmentValue("ORMI_QUERIES_TEST"));
}

}  // namespace
}  // namespace ormi
