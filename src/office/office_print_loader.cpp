// PrintFileWithOffice() and ExportFileToPdfWithOffice() of the program: the
// office printing and export and the UNO libraries they need are loaded with
// the office module (which also holds the Writer back-end) when a Word run
// prints or exports a PDF. Without the module both fail.
#include "office/office_module.h"
#include "office/office_pdf.h"
#include "office/office_print.h"

namespace ormi {

bool PrintFileWithOffice(const std::u16string& path) {
  using Print = bool (*)(const std::u16string&);
  auto print = reinterpret_cast<Print>(FindOfficeModuleSymbol("ormi_print_file_with_office"));
  return print != nullptr && print(path);
}

bool ExportFileToPdfWithOffice(const std::u16string& path, const std::u16string& pdf_path,
                               bool pdf_a) {
  using Export = bool (*)(const std::u16string&, const std::u16string&, bool);
  auto export_pdf =
      reinterpret_cast<Export>(FindOfficeModuleSymbol("ormi_export_file_to_pdf_with_office"));
  return export_pdf != nullptr && export_pdf(path, pdf_path, pdf_a);
}

}  // namespace ormi
