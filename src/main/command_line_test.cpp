/*
 * Checks which request each form of the arguments leads to, using job files held in memory, and
 * that the version text names its parts on any machine.
 */
#include "main/command_line.h"

#include <gtest/gtest.h>

#include "platform/fakes.h"

namespace ormi {
namespace {

TEST(CommandLineTest, OptionsOnlyWhereTheCallingConventionLeavesRoom) {
  testing::MemoryFileSystem files;
  files.files[u"-lavoro.txt"] = "x";
  files.files[u"--version"] = "x";
  struct Case {
    std::vector<std::string> arguments;
    CommandLineRequest expected;
  } cases[] = {
      {{}, CommandLineRequest::kUsage},
      {{""}, CommandLineRequest::kUsage},
      {{"   "}, CommandLineRequest::kUsage},
      {{" ", "  "}, CommandLineRequest::kUsage},
      {{"--help"}, CommandLineRequest::kHelp},
      {{"--version"}, CommandLineRequest::kRunJob},  // a job file of that name
      {{"--help", "#WORD"}, CommandLineRequest::kRunJob},
      {{"--batch"}, CommandLineRequest::kBatch},
      {{"--batch", "#WORD"}, CommandLineRequest::kRunJob},
      {{" --help"}, CommandLineRequest::kRunJob},
      {{"-lavoro.txt"}, CommandLineRequest::kRunJob},
      {{"-x"}, CommandLineRequest::kRunJob},  // a missing job file, as before
      {{"#SWRITER"}, CommandLineRequest::kRunJob},
      {{"lavoro.txt", "#WORD"}, CommandLineRequest::kRunJob},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets keep empty and blank arguments visible in the trace, and show where one ends
    // and the next begins.
    for (const std::string& argument : c.arguments) shown += "[" + argument + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(ClassifyCommandLine(c.arguments, files), c.expected);
  }
  // With the file gone the same argument becomes the option, so the file alone made it a job in
  // the table above.
  files.files.erase(u"--version");
  EXPECT_EQ(ClassifyCommandLine({"--version"}, files), CommandLineRequest::kVersion);
}

TEST(CommandLineTest, VersionNamesOrmiTheOfficeAndTheLibraries) {
  std::string text = VersionText();
  // A search backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(text.rfind("ormi " ORMI_VERSION "\n", 0), 0u) << text;
  // Holds with or without an office installed, since both forms of that line begin with this word.
  EXPECT_NE(text.find("\nLibreOffice"), std::string::npos) << text;
  EXPECT_NE(text.find("libzip "), std::string::npos) << text;
  EXPECT_NE(text.find(", zlib "), std::string::npos) << text;
}

}  // namespace
}  // namespace ormi
