// Exporting a document file as PDF by rendering it in a private office, for
// back-ends that have no renderer of their own: the same office printing uses
// (office_print.h), started for the one job and ended afterwards.
#pragma once

#include <string>

namespace ormi {

// Loads `path` hidden in a private headless office and writes it to
// `pdf_path` as PDF (PDF/A-2b with `pdf_a`), overwriting what is there. False
// when no office is available, the file does not load, or the export fails.
bool ExportFileToPdfWithOffice(const std::u16string& path, const std::u16string& pdf_path,
                               bool pdf_a);

}  // namespace ormi
