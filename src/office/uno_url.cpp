#include "office/uno_url.h"

#include <filesystem>
#include <osl/file.hxx>

#include "office/uno_string.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace ormi {

std::optional<std::u16string> FileUrlFromPath(const std::u16string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(NativePath(path), error);
  if (error || path.empty()) return std::nullopt;
  rtl::OUString url;
  rtl::OUString system_path = ToOUString(Utf16FromUtf8(absolute.lexically_normal().string()));
  if (osl::FileBase::getFileURLFromSystemPath(system_path, url) != osl::FileBase::E_None) {
    return std::nullopt;
  }
  return FromOUString(url);
}

}  // namespace ormi
