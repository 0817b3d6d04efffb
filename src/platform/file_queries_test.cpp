/*
 * Checks the file queries against real files in a fresh folder per test, and the environment
 * lookup against a variable that the test sets itself. The folder tests build their entries
 * through std::filesystem and streams, then compare what the queries report, including for names
 * that do not exist. Links have a test of their own, which is skipped where the user may not
 * create them.
 */
#include "platform/file_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/test_system.h"

namespace ormi {
namespace {

namespace fs = std::filesystem;

class FileQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testing::NewTestFolder("queries"); }
  void TearDown() override { fs::remove_all(root_); }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
};

TEST_F(FileQueriesTest, AFolderListsItsNamesOnlyAndAnEntryIsItself) {
  // The stream is a temporary that closes at the end of the statement, so the five bytes are
  // written out before FileSize asks.
  std::ofstream(Path("letter.docx")) << "12345";
  fs::create_directory(Path("folder"));

  std::vector<std::string> names = FolderEntryNames(root_);
  // A folder lists its entries in no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "letter.docx"}));
  EXPECT_TRUE(FolderEntryNames(Path("missing")).empty());

  EXPECT_EQ(FileSize(Path("letter.docx")), 5u);
  EXPECT_FALSE(FileSize(Path("missing")));

  struct Case {
    const char* name;
    bool regular;
  };
  for (const Case& c : {Case{"letter.docx", true}, Case{"folder", false}}) {
    SCOPED_TRACE(c.name);
    const std::optional<EntryFacts> facts = FactsOfEntry(Path(c.name));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->regular, c.regular);
    EXPECT_TRUE(facts->owned_by_this_user);
  }
  EXPECT_FALSE(FactsOfEntry(Path("missing")));
}

TEST_F(FileQueriesTest, ALinkIsListedFollowedForItsSizeAndRemovedAlone) {
  std::ofstream(Path("letter.docx")) << "12345";
  if (!testing::MakeSymbolicLink(Path("letter.docx"), Path("link"))) {
    GTEST_SKIP() << "this user may make no symbolic link here";
  }
  std::vector<std::string> names = FolderEntryNames(root_);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"letter.docx", "link"}));
  EXPECT_EQ(FileSize(Path("link")), 5u) << "a link is followed for its size";
  const std::optional<EntryFacts> facts = FactsOfEntry(Path("link"));
  ASSERT_TRUE(facts);
  EXPECT_FALSE(facts->regular);
  EXPECT_TRUE(facts->owned_by_this_user);

  EXPECT_TRUE(RemoveFile(Path("link")));
  EXPECT_TRUE(fs::exists(Path("letter.docx"))) << "the link goes, not what it names";
  EXPECT_FALSE(RemoveFile(Path("link")));
}

TEST(EnvironmentValueTest, UnsetIsNoneAndEmptyIsEmpty) {
  testing::SetEnvironmentValue("ORMI_QUERIES_TEST", "");
  // An empty optional would not equal an empty string, so this tells a variable set to nothing
  // from an unset one.
  EXPECT_EQ(EnvironmentValue("ORMI_QUERIES_TEST"), std::string());
  testing::SetEnvironmentValue("ORMI_QUERIES_TEST", "/usr/bin:/bin");
  EXPECT_EQ(EnvironmentValue("ORMI_QUERIES_TEST"), std::string("/usr/bin:/bin"));
  testing::SetEnvironmentValue("ORMI_QUERIES_TEST", nullptr);
  EXPECT_FALSE(EnvironmentValue("ORMI_QUERIES_TEST"));
}

}  // namespace
}  // namespace ormi
