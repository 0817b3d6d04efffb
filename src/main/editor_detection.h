// Which word processor a run uses when the command line does not name one.
// The Word back-end is ORMI's own .docx engine and is always present; Writer
// counts as installed when a LibreOffice installation is found.
#pragma once

#include <string>

namespace ormi {

// "WORD", "SWRITER" or empty. Word takes precedence.
std::u16string DetectEditor();

// The soffice program of the LibreOffice installation, or empty when none is
// found (soffice on PATH, then the standard program folders).
std::string FindOfficeProgram();

}  // namespace ormi
