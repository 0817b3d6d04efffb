/*
 * Builds the argument list for the office's PDF filter and has the document write itself out
 * through XStorable. A document that is not storable, and an office exception during the write,
 * both end as false rather than as an exception.
 */
#include "office/uno_pdf.h"

#include <com/sun/star/frame/XStorable.hpp>

#include "office/uno_dispatch.h"
#include "office/uno_string.h"

namespace ormi {
namespace {

constexpr char kTextPdfFilter[] = "writer_pdf_Export";
// The filter's SelectPdfVersion for PDF/A-2b.
constexpr sal_Int32 kPdfA2b = 2;

}  // namespace

bool StoreAsPdf(const css::uno::Reference<css::lang::XComponent>& document,
                const std::u16string& url, bool pdf_a) {
  try {
    css::uno::Reference<css::frame::XStorable> storable(document, css::uno::UNO_QUERY_THROW);
    PropertyList filter_data;
    // Without pdf_a the list stays empty, so no PDF version is asked for.
    if (pdf_a)
      filter_data =
          MakePropertyList({MakePropertyValue("SelectPdfVersion", css::uno::Any(kPdfA2b))});
    // storeToURL, not storeAsURL: the latter would make the PDF the document's own location.
    storable->storeToURL(
        ToOUString(url),
        MakePropertyList(
            {MakePropertyValue("FilterName", css::uno::Any(rtl::OUString(kTextPdfFilter))),
             MakePropertyValue("Overwrite", css::uno::Any(true)),
             MakePropertyValue("FilterData", css::uno::Any(filter_data))}));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace ormi
