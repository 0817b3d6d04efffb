// Handing a finished document to the user: the desktop's default application
// opens it, as Word would have kept it open on screen.
#pragma once

#include <optional>
#include <string>

namespace ormi {

// Starts the desktop's opener on `path` (xdg-open; on Windows the "open" verb
// registered for its type), detached from this process; whether it succeeds
// is not waited for.
void HandOverToDesktop(const std::u16string& path);

// Creates an empty, uniquely named .docx file in the temporary folder, named
// after `like`; nothing when it cannot be created.
std::optional<std::u16string> CreateTemporaryDocx(const std::u16string& like);

}  // namespace ormi
