/*
 * Prints one file through an office started for this call alone. The path becomes a URL, the
 * document is loaded hidden, printed and closed, and the office is terminated whether or not the
 * work in between threw.
 */
#include "writer/office_print.h"

#include <chrono>

#include "writer/uno_dispatch.h"
#include "writer/uno_document.h"
#include "writer/uno_office.h"
#include "writer/uno_print.h"
#include "writer/uno_url.h"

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
    UnoDocument document =
        UnoDocument::Load(office->Desktop(), *url,
                          MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))}));
    printed = PrintDocument(document);
    document.Close(true);
    document.Release();
  } catch (...) {
    // An exception from Close() after a successful print also ends here, so the result is then
    // false.
    printed = false;
  }
  office->Terminate();
  return printed;
}

}  // namespace ormi
