// Exporting a text document loaded in the office as PDF, through the office's
// own PDF filter for text documents.
#pragma once

#include <com/sun/star/lang/XComponent.hpp>
#include <string>

namespace ormi {

// Writes the document to `url` as PDF, overwriting what is there; with
// `pdf_a` the PDF is PDF/A-2b. The document itself is left as it is (it is
// not stored, and keeps its location). False when the office fails the call.
bool StoreAsPdf(const css::uno::Reference<css::lang::XComponent>& document,
                const std::u16string& url, bool pdf_a);

}  // namespace ormi
