/*
 * Turns the target path into a file URL first, so that a path without one fails before
 * RenderFileWithOffice is called, then stores the document that the callback receives.
 */
#include "office/office_pdf.h"

#include "office/office_render.h"
#include "office/uno_pdf.h"
#include "office/uno_url.h"

namespace ormi {

bool ExportFileToPdfWithOffice(const std::u16string& path, const std::u16string& pdf_path,
                               bool pdf_a) {
  const std::optional<std::u16string> pdf_url = FileUrlFromPath(pdf_path);
  if (!pdf_url) return false;
  return RenderFileWithOffice(path,
                              [&](const css::uno::Reference<css::lang::XComponent>& document) {
                                return StoreAsPdf(document, *pdf_url, pdf_a);
                              });
}

}  // namespace ormi
