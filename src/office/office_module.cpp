// The office module's entry for printing (see office_print_loader.cpp).
#include <string>

#include "office/office_print.h"

extern "C" bool ormi_print_file_with_office(const std::u16string& path) {
  return ormi::PrintFileWithOffice(path);
}
