// The file queries on Win32: absolute paths, with drives, shares and either
// separator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_queries.h"

namespace ormi {
namespace {

TEST(AbsolutePathTest, TakesOutDotsAsWrittenWithTheSystemsSeparator) {
  const std::u8string current = std::filesystem::current_path().u8string();
  const std::string here(current.begin(), current.end());
  struct Case {
    std::string path;
    std::string absolute;
  };
  for (const Case& c :
       {Case{"C:\\a\\.\\b\\..\\c.docx", "C:\\a\\c.docx"}, Case{"C:/a/b/../c.docx", "C:\\a\\c.docx"},
        Case{"\\\\server\\share\\a\\..\\b.docx", "\\\\server\\share\\b.docx"},
        Case{"x\\y.docx", here + "\\x\\y.docx"}, Case{"./z.docx", here + "\\z.docx"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AbsolutePath(c.path), c.absolute);
  }
}

}  // namespace
}  // namespace ormi
