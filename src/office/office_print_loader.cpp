// PrintFileWithOffice() of the program: the office printing and the UNO
// libraries it needs are loaded with the office module (which also holds the
// Writer back-end) when a Word run prints. Without the module printing fails.
#include "office/office_module.h"
#include "office/office_print.h"
#include "platform/module_loader.h"

namespace ormi {

bool PrintFileWithOffice(const std::u16string& path) {
  using Print = bool (*)(const std::u16string&);
  auto print =
      reinterpret_cast<Print>(FindModuleSymbol(kOfficeModule, "ormi_print_file_with_office"));
  return print != nullptr && print(path);
}

}  // namespace ormi
