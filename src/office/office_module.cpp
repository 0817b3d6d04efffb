// The office module's entries for printing and PDF export (see
// office_print_loader.cpp).
#include <string>

#include "office/office_pdf.h"
#include "office/office_print.h"

extern "C" bool ormi_print_file_with_office(const std::u16string& path) {
  return ormi::PrintFileWithOffice(path);
}

extern "C" bool ormi_export_file_to_pdf_with_office(const std::u16string& path,
                                                    const std::u16string& pdf_path, bool pdf_a) {
  return ormi::ExportFileToPdfWithOffice(path, pdf_path, pdf_a);
}
