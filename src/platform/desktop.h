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

// Prints `path` through the desktop: the "print" verb the system registers
// for its type (Windows), waited for up to `timeout_seconds`. False when no
// verb is registered, it fails, ends with a status other than 0 or does not
// end in time; always false where the desktop has no such verb (Linux, where
// the private office prints).
bool PrintWithDesktop(const std::u16string& path, int timeout_seconds);

// Creates an empty, uniquely named .docx file in the temporary folder, named
// after `like`; nothing when it cannot be created.
std::optional<std::u16string> CreateTemporaryDocx(const std::u16string& like);

}  // namespace ormi
