#include "main/editor_detection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace ormi {
namespace {

// The Word back-end is ORMI's own .docx engine, linked into the program.
constexpr bool kWordEngineBuiltIn = true;

bool IsExecutable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindOfficeProgram() {
  if (const char* path = std::getenv("PATH")) {
    std::string_view dirs(path);
    while (!dirs.empty()) {
      std::size_t colon = dirs.find(':');
      std::string_view dir = dirs.substr(0, colon);
      dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
      if (dir.empty()) continue;
      std::string candidate = std::string(dir) + "/soffice";
      if (IsExecutable(candidate)) return candidate;
    }
  }
  for (const char* candidate :
       {"/usr/lib/libreoffice/program/soffice", "/opt/libreoffice/program/soffice"}) {
    if (IsExecutable(candidate)) return candidate;
  }
  return {};
}

std::u16string DetectEditor() {
  if (kWordEngineBuiltIn) return u"WORD";
  if (!FindOfficeProgram().empty()) return u"SWRITER";
  return {};
}

}  // namespace ormi
