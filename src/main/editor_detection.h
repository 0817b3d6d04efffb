// Which word processor a run uses when the command line does not name one.
// The Word back-end is ORMI's own .docx engine and is always present; Writer
// counts as installed when a LibreOffice installation is found
// (office_location.h).
#pragma once

#include <string>

namespace ormi {

// "WORD", "SWRITER" or empty. Word takes precedence.
std::u16string DetectEditor();

}  // namespace ormi
