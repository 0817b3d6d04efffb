// The program's own Windows-1252 and UTF-16 conversions against the system's:
// the job file and the log are read and written with the former, paths reach
// the wide-character calls as the latter.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {
namespace {

std::u16string SystemCp1252(const std::string& bytes) {
  std::wstring wide(bytes.size() * 2 + 1, L'\0');
  const int n = MultiByteToWideChar(1252, 0, bytes.data(), static_cast<int>(bytes.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  return std::u16string(wide.begin(), wide.begin() + n);
}

TEST(Win32TextTest, EveryWindows1252ByteIsTheSystemsCharacter) {
  for (int byte = 1; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    const std::u16string ours = Utf16FromCp1252(one);
    EXPECT_EQ(ours, SystemCp1252(one));
    EXPECT_EQ(Cp1252FromUtf16(ours), one);
  }
}

TEST(Win32TextTest, PathsReachTheSystemAsTheirUtf16) {
  struct {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"C:\\lavori\\job 1.txt", L"C:\\lavori\\job 1.txt"},
      {"C:\\Citt\xC3\xA0\\perch\xC3\xA9.docx", L"C:\\Citt\u00E0\\perch\u00E9.docx"},
      {"\xE2\x82\xAC.docx", L"\u20AC.docx"},
      {"\xF0\x9F\x98\x80.docx", L"\U0001F600.docx"},  // a surrogate pair
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(win32::Wide(c.utf8), c.wide);
    EXPECT_EQ(win32::Wide(Utf16FromUtf8(c.utf8)), c.wide);
  }
}

}  // namespace
}  // namespace ormi
