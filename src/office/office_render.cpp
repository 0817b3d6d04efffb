/*
 * Runs the caller's callback on a document in an office process that lasts for this one call. The
 * path is turned into a URL before the office starts, so a path without one costs no process.
 */
#include "office/office_render.h"

#include <chrono>

#include "office/office_location.h"
#include "office/uno_component.h"
#include "office/uno_dispatch.h"
#include "office/uno_office.h"
#include "office/uno_url.h"

namespace ormi {
namespace {

constexpr std::chrono::seconds kOfficeStartTimeout{30};

}  // namespace

bool RenderFileWithOffice(const std::u16string& path, const OfficeRendering& render) {
  const std::optional<std::u16string> url = FileUrlFromPath(path);
  if (!url) return false;
  OfficeStartOptions options;
  options.program_dir = FindOfficeProgramDir();
  std::unique_ptr<UnoOffice> office = UnoOffice::Start(options, kOfficeStartTimeout);
  if (!office) return false;
  bool rendered = false;
  try {
    css::uno::Reference<css::lang::XComponent> document =
        LoadComponent(office->Desktop(), *url,
                      MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))}));
    rendered = render(document);
    CloseComponent(document, true);
  } catch (...) {
    // Also undoes a true result when closing the document is what threw.
    rendered = false;
  }
  // Reached after success and after a caught exception alike, so a document left open by a
  // throwing callback goes with its office.
  office->Terminate();
  return rendered;
}

}  // namespace ormi
