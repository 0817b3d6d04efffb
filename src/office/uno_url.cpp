/*
 * Makes the path absolute, turns it into UTF-16 and leaves the building of the URL to the office's
 * osl library.
 */
#include "office/uno_url.h"

#include <osl/file.hxx>

#include "office/uno_string.h"
#include "platform/file_queries.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace ormi {

std::optional<std::u16string> FileUrlFromPath(const std::u16string& path) {
  const std::optional<std::string> absolute = AbsolutePath(NativePath(path));
  // An empty path gives nothing, even if AbsolutePath returns a folder for it.
  if (!absolute || path.empty()) return std::nullopt;
  rtl::OUString url;
  rtl::OUString system_path = ToOUString(Utf16FromUtf8(*absolute));
  if (osl::FileBase::getFileURLFromSystemPath(system_path, url) != osl::FileBase::E_None) {
    return std::nullopt;
  }
  return FromOUString(url);
}

}  // namespace ormi
