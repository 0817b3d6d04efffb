// Without LibreOffice there is nothing to render a document with.
#include "office/office_pdf.h"
#include "office/office_print.h"

namespace ormi {

bool PrintFileWithOffice(const std::u16string&) { return false; }

bool ExportFileToPdfWithOffice(const std::u16string&, const std::u16string&, bool) { return false; }

}  // namespace ormi
