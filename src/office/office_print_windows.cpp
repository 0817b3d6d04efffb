// Printing on Windows: the merged document goes to the "print" verb that the
// system registers for .docx files (the word processor or viewer installed);
// the PDF export needs an office to render with, which Windows has none of
// here yet.
#include "office/office_pdf.h"
#include "office/office_print.h"
#include "platform/desktop.h"

namespace ormi {

// A printing program that has not ended after this long is given up.
constexpr int kPrintTimeoutSeconds = 120;

bool PrintFileWithOffice(const std::u16string& path) {
  return PrintWithDesktop(path, kPrintTimeoutSeconds);
}

bool ExportFileToPdfWithOffice(const std::u16string&, const std::u16string&, bool) { return false; }

}  // namespace ormi
