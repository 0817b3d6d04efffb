#include "office/office_print.h"

#include <chrono>

#include "office/uno_component.h"
#include "office/uno_dispatch.h"
#include "office/uno_office.h"
#include "office/uno_print.h"
#include "office/uno_url.h"

namespace ormi {
namespace {

constexpr std::chrono::seconds kOfficeStartTimeout{30};

}  // namespace

bool PrintFileWithOffice(const std::u16string& path) {
  const std::optional<std::u16string> url = FileUrlFromPath(path);
  if (!url) return false;
  OfficeStartOptions options;
  options.program_dir = ORMI_OFFICE_PROGRAM_DIR;
  std::unique_ptr<UnoOffice> office = UnoOffice::Start(options, kOfficeStartTimeout);
  if (!office) return false;
  bool printed = false;
  try {
    css::uno::Reference<css::lang::XComponent> document =
        LoadComponent(office->Desktop(), *url,
                      MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))}));
    printed = PrintDocument(document);
    CloseComponent(document, true);
  } catch (...) {
    printed = false;
  }
  office->Terminate();
  return printed;
}

}  // namespace ormi
