// Document locations for the office: a file URL built from a path, every
// character that URLs reserve (blanks, "#", "%", ...) escaped.
#pragma once

#include <optional>
#include <string>

namespace ormi {

// The file URL of `path`; a relative path is taken from the current folder.
// Nothing when the path cannot be expressed as a URL.
std::optional<std::u16string> FileUrlFromPath(const std::u16string& path);

}  // namespace ormi
