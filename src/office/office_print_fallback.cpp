// Without LibreOffice there is nothing to render a document with.
#include "office/office_print.h"

namespace ormi {

bool PrintFileWithOffice(const std::u16string&) { return false; }

}  // namespace ormi
