/*
 * Checks the exact text of a diagnostic line and that writing an empty detail adds nothing to
 * standard error.
 */
#include "platform/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

namespace ormi {
namespace {

TEST(DiagnosticsTest, ADetailIsOneRecognisableLine) {
  // In the second case "\r\x1b" leaves two blanks, since each control byte is replaced on its own.
  struct {
    std::string detail;
    std::string line;
  } cases[] = {
      {"/x/out.docx: No space left on device", "ormi: /x/out.docx: No space left on device\n"},
      {"refused zip entry: a\nb\r\x1b[2J", "ormi: refused zip entry: a b  [2J\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    EXPECT_EQ(DiagnosticLine(c.detail), c.line);
  }
  ::testing::internal::CaptureStderr();
  WriteDiagnostic("entry exceeds 512 MB");
  WriteDiagnostic("");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ormi: entry exceeds 512 MB\n");
}

}  // namespace
}  // namespace ormi
