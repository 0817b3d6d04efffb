// The file queries on POSIX: absolute paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_queries.h"

namespace ormi {
namespace {

namespace fs = std::filesystem;

TEST(AbsolutePathTest, TakesOutDotsAsWritten) {
  const std::string here = fs::current_path().string();
  struct Case {
    std::string path;
    std::string absolute;
  };
  // The first path loses its dots as text, so neither /a nor b need exist; the relative ones are
  // expected behind the current folder, with no "./" left.
  for (const Case& c : {Case{"/a/./b/../c.docx", "/a/c.docx"}, Case{"x/y.docx", here + "/x/y.docx"},
                        Case{"./z.docx", here + "/z.docx"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(AbsolutePath(c.path), c.absolute);
  }
}

}  // namespace
}  // namespace ormi
