/*
 * Prints a file by handing PrintDocument to RenderFileWithOffice as its callback.
 */
#include "office/office_print.h"

#include "office/office_render.h"
#include "office/uno_print.h"

namespace ormi {

bool PrintFileWithOffice(const std::u16string& path) {
  return RenderFileWithOffice(path, PrintDocument);
}

}  // namespace ormi
